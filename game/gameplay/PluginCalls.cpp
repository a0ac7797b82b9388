#include "game/gameplay/PluginCalls.h"

#include <utility>

#include "engine/core/World.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"

namespace game {
namespace {

std::vector<PluginRequest>& Requests() {
    static std::vector<PluginRequest> requests;
    return requests;
}

std::vector<OnRewardedComplete>& RewardedCallbacks() {
    static std::vector<OnRewardedComplete> callbacks;
    return callbacks;
}

// NOTE: the ad manager does not exist yet; when it does, each ad call below finds it through
// `Instance` and makes the call (one line each), as the analytics calls do.
void Record(PluginRequest::Kind kind, std::string_view name, bool delivered) {
    Requests().push_back({kind, std::string(name), delivered});
}

std::vector<std::string> NamesOf(PluginRequest::Kind kind) {
    std::vector<std::string> out;
    for (const PluginRequest& r : Requests())
        if (r.kind == kind) out.push_back(r.name);
    return out;
}

}  // namespace

void ShowInterstitial(engine::World&, std::string_view placement) {
    Record(PluginRequest::Kind::Interstitial, placement, false);
}

void ShowRewardedVideo(engine::World&, std::string_view placement, OnRewardedComplete callback) {
    Record(PluginRequest::Kind::RewardedVideo, placement, false);
    RewardedCallbacks().push_back(std::move(callback));
}

void ShowBanner(engine::World&) { Record(PluginRequest::Kind::ShowBanner, {}, false); }

void HideBanner(engine::World&) { Record(PluginRequest::Kind::HideBanner, {}, false); }

void LogEvent(engine::World& world, std::string_view name) {
    OrinAnalyticsManager* manager = OrinAnalyticsManager::Instance(world);
    Record(PluginRequest::Kind::Event, name, manager != nullptr);
    if (manager) manager->LogEvent(std::string(name));
}

void LogFPSEvent(engine::World& world) {
    OrinAnalyticsManager* manager = OrinAnalyticsManager::Instance(world);
    Record(PluginRequest::Kind::FrameRateEvent, {}, manager != nullptr);
    if (manager) manager->LogFPSEvent();
}

const std::vector<PluginRequest>& PluginRequests() { return Requests(); }

void ClearPluginRequests() {
    Requests().clear();
    RewardedCallbacks().clear();
}

const std::vector<OnRewardedComplete>& RewardedVideoCallbacks() { return RewardedCallbacks(); }

std::vector<std::string> RequestedInterstitials() { return NamesOf(PluginRequest::Kind::Interstitial); }

std::vector<std::string> LoggedEvents() { return NamesOf(PluginRequest::Kind::Event); }

std::vector<std::string> RequestedRewardedVideos() {
    return NamesOf(PluginRequest::Kind::RewardedVideo);
}

}  // namespace game
