/*
 * Passes ad and analytics requests to their managers and notes each one in a shared list first. A
 * request is recorded whether or not a manager exists, with `delivered` telling the two cases
 * apart. The lists are static, so they belong to the process rather than to a world, and they last
 * until ClearPluginRequests.
 */
#include "game/gameplay/PluginCalls.h"

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"

namespace game {
namespace {

// Built on first use, so a call made during static initialisation elsewhere still finds the list
// ready.
engine::RecentList<PluginRequest>& Requests() {
    static engine::RecentList<PluginRequest> requests(kRecentRequests);
    return requests;
}

engine::RecentList<OnRewardedComplete>& RewardedCallbacks() {
    static engine::RecentList<OnRewardedComplete> callbacks(kRecentRewardedCallbacks);
    return callbacks;
}

void Record(PluginRequest::Kind kind, std::string_view name, bool delivered) {
    Requests().push_back({kind, std::string(name), delivered});
}

// Skipped requests are included too, since `delivered` is not looked at. The names are copies and
// outlast a clear.
std::vector<std::string> NamesOf(PluginRequest::Kind kind) {
    std::vector<std::string> out;
    for (const PluginRequest& r : Requests())
        if (r.kind == kind) out.push_back(r.name);
    return out;
}

// The placement named `placement`, or nothing (one error line) when it names no member.
std::optional<PlaceholderName> Placement(std::string_view placement) {
    const std::optional<PlaceholderName> p = PlaceholderNameFromMemberName(placement);
    if (!p) engine::Log::Error("PluginCalls: no ad placement is named \"" + std::string(placement) + "\"; the ad call is skipped");
    return p;
}

}  // namespace

void ShowInterstitial(engine::World& world, std::string_view placement) {
    OrinAdsManager* ads = OrinAdsManager::Instance(world);
    // Without an ad manager the name is not even checked, so a wrong one is logged only when a
    // manager exists. A value in p therefore also proves that ads is not null.
    const std::optional<PlaceholderName> p = ads ? Placement(placement) : std::nullopt;
    // Recording before the call keeps the order right if the manager's work leads to another
    // request.
    Record(PluginRequest::Kind::Interstitial, placement, p.has_value());
    if (p) ads->ShowInterstitial(*p);
}

void ShowRewardedVideo(engine::World& world, std::string_view placement, OnRewardedComplete callback) {
    OrinAdsManager* ads = OrinAdsManager::Instance(world);
    const std::optional<PlaceholderName> p = ads ? Placement(placement) : std::nullopt;
    Record(PluginRequest::Kind::RewardedVideo, placement, p.has_value());
    // The list takes its copy before std::move hands the callback on; the other way round it could
    // store an empty one. This list is shorter than the request list: after 65 offers the first
    // callback is gone while its request is still listed.
    RewardedCallbacks().push_back(callback);
    if (p) ads->ShowRewardedVideo(*p, std::move(callback));
}

void ShowBanner(engine::World& world) {
    OrinAdsManager* ads = OrinAdsManager::Instance(world);
    Record(PluginRequest::Kind::ShowBanner, {}, ads != nullptr);
    if (ads) ads->showBanner();
}

void HideBanner(engine::World& world) {
    OrinAdsManager* ads = OrinAdsManager::Instance(world);
    Record(PluginRequest::Kind::HideBanner, {}, ads != nullptr);
    if (ads) ads->hideBanner();
}

void LogEvent(engine::World& world, std::string_view name) {
    OrinAnalyticsManager* manager = OrinAnalyticsManager::Instance(world);
    // `delivered` says that a manager was there to take the event, not that it was sent.
    Record(PluginRequest::Kind::Event, name, manager != nullptr);
    if (manager) manager->LogEvent(std::string(name));
}

void LogFPSEvent(engine::World& world) {
    OrinAnalyticsManager* manager = OrinAnalyticsManager::Instance(world);
    Record(PluginRequest::Kind::FrameRateEvent, {}, manager != nullptr);
    if (manager) manager->LogFPSEvent();
}

const engine::RecentList<PluginRequest>& PluginRequests() { return Requests(); }

namespace {
int clears = 0;
}

int PluginRequestClears() { return clears; }

void ClearPluginRequests() {
    // The counter only rises, so a reader can compare it with the value it saw last. Both lists
    // are emptied together, so no callback outlives its request's entry.
    ++clears;
    Requests().clear();
    RewardedCallbacks().clear();
}

const engine::RecentList<OnRewardedComplete>& RewardedVideoCallbacks() { return RewardedCallbacks(); }

std::vector<std::string> RequestedInterstitials() { return NamesOf(PluginRequest::Kind::Interstitial); }

std::vector<std::string> LoggedEvents() { return NamesOf(PluginRequest::Kind::Event); }

std::vector<std::string> RequestedRewardedVideos() {
    return NamesOf(PluginRequest::Kind::RewardedVideo);
}

}  // namespace game
