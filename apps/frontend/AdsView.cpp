/*
 * Turns the ad state of the world into text for the developer overlay, along two separate paths.
 * Observe compares numbered lists and on-screen states with what it saw last time, and Note stamps
 * each difference into lines_, so the log is only as complete as the calls to Observe. Ads and
 * Analytics read the live objects afresh whenever a section is asked for and keep nothing; Ads
 * then appends the log below its rows. The free functions at the top do the wording.
 */
#include "apps/frontend/AdsView.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/GameObject.h"
#include "game/gameplay/PluginCalls.h"
#include "game/plugins/ads/OrinAdTypes.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"
#include "platform/analytics_service/AnalyticsService.h"
#include "platform/mediation/MediationSdk.h"

namespace app {
namespace {

using platform::mediation::MediationSdk;
using platform::mediation::ViewerBehaviour;

const char* YesNo(bool value) { return value ? "true" : "false"; }

// Two decimals, so 3.14159 becomes "3.14 s". snprintf cuts a number too long for the buffer
// instead of writing past it.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// What the SDK was asked, as a developer reads it.
std::string DescribeCall(const platform::mediation::SdkCall& call) {
    // A call that has no entry here keeps its raw name, so a new SDK call still shows up in the
    // log before anyone words it.
    static const std::pair<const char*, const char*> kNames[] = {
        {"init", "initialise"},
        {"loadInterstitial", "load interstitial"},
        {"showInterstitial", "show interstitial"},
        {"showRewarded", "show rewarded video"},
        {"loadBanner", "load banner"},
        {"displayBanner", "display banner"},
        {"hideBanner", "hide banner"},
        {"destroyBanner", "destroy banner"},
        {"validate", "integration check"},
    };
    // The argument is a boolean in text form and the match is exact: "True" reads as paused,
    // anything else as resumed. It is handled before the table because the argument decides the
    // whole phrase instead of following it.
    if (call.name == "pause") return call.argument == "True" ? "application paused" : "application resumed";
    std::string text = call.name;
    for (const auto& [name, said] : kNames)
        if (call.name == name) text = said;
    return call.argument.empty() ? text : text + " " + call.argument;
}

// An empty result tells Observe to leave the request out of the log. A rewarded video named "X"
// that was not delivered gives "game asks: rewarded video X (no ad manager: skipped)".
std::string DescribeRequest(const game::PluginRequest& r) {
    std::string kind;
    switch (r.kind) {
    case game::PluginRequest::Kind::Interstitial: kind = "interstitial"; break;
    case game::PluginRequest::Kind::RewardedVideo: kind = "rewarded video"; break;
    case game::PluginRequest::Kind::ShowBanner: kind = "show banner"; break;
    case game::PluginRequest::Kind::HideBanner: kind = "hide banner"; break;
    case game::PluginRequest::Kind::Event:
    case game::PluginRequest::Kind::FrameRateEvent: return "";  // the analytics section's
    }
    return "game asks: " + kind + (r.name.empty() ? "" : " " + r.name) + (r.delivered ? "" : " (no ad manager: skipped)");
}

// Joins two independent facts, how far loading got and whether the banner is displayed, then adds
// its position and placement. The load count is checked first because position and placement say
// nothing useful before the first request.
std::string Banner(const MediationSdk& sdk) {
    if (sdk.CallCount("loadBanner") == 0) return "not requested";
    // The first match wins, so a destroyed banner reads as destroyed whatever its other flags say.
    std::string state = sdk.bannerDestroyed() ? "destroyed"
                        : sdk.bannerLoading() ? "loading"
                        : sdk.bannerLoadFailed() ? "load failed"
                        : sdk.bannerLoaded()  ? "loaded"
                                              : "not loaded";
    // Visible is tested before requested: a display request counts as pending only while the
    // banner is not yet on screen. A destroyed banner gets no display state.
    if (!sdk.bannerDestroyed()) {
        if (sdk.bannerVisible()) state += ", displayed";
        else if (sdk.bannerDisplayRequested()) state += ", display asked (shown once loaded)";
        else if (sdk.bannerHidden()) state += ", hidden";
        else state += ", never displayed";
    }
    const char* where = sdk.bannerPosition() == platform::mediation::BannerPosition::Top ? "top" : "bottom";
    return state + " (" + where + ", " + sdk.bannerPlacement() + ")";
}

std::string Viewer(const ViewerBehaviour& viewer) {
    switch (viewer.kind) {
    case ViewerBehaviour::Kind::Finish: return "watches to the end after " + Seconds(viewer.seconds);
    case ViewerBehaviour::Kind::Close: return "closes after " + Seconds(viewer.seconds);
    case ViewerBehaviour::Kind::Manual: return "manual (the test ad's controls)";
    }
    // Reached only by a kind without a case above; the viewer row is then blank.
    return "";
}

}  // namespace

// Both callbacks hold this view's address, so the view has to stay where it is for as long as the
// overlay can call them.
void AdsView::AddTo(engine::DevOverlay& overlay) {
    overlay.AddSection(kAdsTitle, [this] { return Ads(); });
    overlay.AddSection(kAnalyticsTitle, [this] { return Analytics(); });
}

// Stamps with unscaled time, so lines noted while the game's time is frozen still get advancing
// stamps. After each push the oldest lines go until kKeptLines remain: the 201st line drops the
// first.
void AdsView::Note(std::string what) {
    lines_.push_back(Seconds(world_->time().unscaledTime) + "  " + std::move(what));
    while (lines_.size() > kKeptLines) lines_.pop_front();
}

// Each source is read in turn, so within one frame all game requests are listed before the SDK
// calls, whatever order they happened in.
void AdsView::Observe() {
    // Entries are numbered for the life of the lists: what is new has a number not read yet.
    const auto& requests = game::PluginRequests();
    // The counter jumps forward when the list has already dropped entries not yet read. With 5 as
    // the next number, a first number of 8 and a total of 10, entries 8 and 9 are read at indices
    // 0 and 1; without the jump the unsigned subtraction would wrap to a huge index.
    for (seenRequests_ = std::max(seenRequests_, requests.firstNumber()); seenRequests_ < requests.total(); ++seenRequests_)
        if (std::string line = DescribeRequest(requests[seenRequests_ - requests.firstNumber()]); !line.empty())
            Note(std::move(line));

    if (MediationSdk* sdk = MediationSdk::Of(*world_)) {
        const auto& calls = sdk->calls();
        for (seenSdkCalls_ = std::max(seenSdkCalls_, calls.firstNumber()); seenSdkCalls_ < calls.total(); ++seenSdkCalls_)
            Note("SDK: " + DescribeCall(calls[seenSdkCalls_ - calls.firstNumber()]));
        // Only the difference since the last call is seen. A change straight from one placement to
        // another writes both a "gone" and an "on screen" line.
        if (sdk->shownPlacement() != onScreen_) {
            if (!onScreen_.empty()) Note("SDK: ad " + onScreen_ + " gone");
            if (!sdk->shownPlacement().empty())
                Note("SDK: ad " + sdk->shownPlacement() + (sdk->showingRewarded() ? " on screen (rewarded)" : " on screen"));
            onScreen_ = sdk->shownPlacement();
        }
    }
    const game::CrossPromoInterstitial* crossPromo = game::CrossPromoInterstitial::Instance(*world_);
    const engine::GameObject* panel = crossPromo ? crossPromo->_interstitialPanel.Get() : nullptr;
    // A missing instance or panel counts as not shown, so losing the scene while the interstitial
    // is up is noted as a close.
    const bool shown = panel && panel->activeInHierarchy();
    if (shown != crossPromoShown_) {
        // crossPromo is dereferenced only when shown is true, which implies that it is not null.
        Note(shown ? "cross-promotion interstitial on screen: " + crossPromo->currentPackage : "cross-promotion interstitial closed");
        crossPromoShown_ = shown;
    }
}

engine::DevSection AdsView::Ads() const {
    engine::DevSection s;
    if (MediationSdk* sdk = MediationSdk::Of(*world_)) {
        s.rows.emplace_back("SDK", sdk->initialized() ? "initialised" : "not initialised");
        // Tested from best to worst: "no fill" appears only when nothing is ready or loading and
        // the simulator's fill setting is off.
        s.rows.emplace_back("interstitial", sdk->IsInterstitialReady()    ? "ready"
                                            : sdk->interstitialLoading()  ? "loading"
                                            : sdk->settings.interstitialFill ? "not loaded"
                                                                             : "not loaded (no fill)");
        s.rows.emplace_back("rewarded video", sdk->IsRewardedVideoAvailable() ? "available" : "not available");
        s.rows.emplace_back("banner", Banner(*sdk));
        s.rows.emplace_back("ad on screen", sdk->shownPlacement().empty() ? "none"
                                            : sdk->shownPlacement() + (sdk->showingRewarded() ? " (rewarded)" : " (interstitial)"));
        s.rows.emplace_back("viewer", Viewer(sdk->settings.viewer));
        s.rows.emplace_back("shown so far", std::to_string(sdk->shownInterstitials().size()) + " interstitials, " +
                                                std::to_string(sdk->shownRewarded().size()) + " rewarded videos");
    } else {
        s.rows.emplace_back("SDK", "none in this world (ads are off)");
    }
    if (game::OrinAdsManager* manager = game::OrinAdsManager::Instance(*world_)) {
        const int running = manager->countdownsRunning();
        // The placement is that of the last countdown started; with two running the row ends in ",
        // 2 overlapping)".
        s.rows.emplace_back("countdown", running == 0 ? "idle"
                                         : "running (" + game::ToString(manager->lastCountdownPlacement()) +
                                               (running > 1 ? ", " + std::to_string(running) + " overlapping)" : ")"));
        s.rows.emplace_back("isADLoad / isCPLoad", std::string(YesNo(manager->isADLoad)) + " / " + YesNo(manager->isCPLoad));
        s.rows.emplace_back("_isDevBannerHide", YesNo(manager->_isDevBannerHide));
        s.rows.emplace_back("crossPromoInterstitialEnabled", YesNo(manager->crossPromoInterstitialEnabled));
        const engine::GameObject* offer = manager->rewardedVideoPanel.Get();
        // This row exists only while the offer panel is really visible, parents included.
        if (offer && offer->activeInHierarchy()) s.rows.emplace_back("rewarded offer", game::ToString(manager->placeholder));
    } else {
        s.rows.emplace_back("ad manager", "none in the loaded scenes");
    }
    if (const game::CrossPromoInterstitial* crossPromo = game::CrossPromoInterstitial::Instance(*world_)) {
        std::string state = crossPromo->isLoaded() ? "loaded" : "not loaded";
        if (!crossPromo->currentPackage.empty()) state += ", next " + crossPromo->currentPackage;
        state += ", closes " + std::to_string(crossPromo->imprCount) + " of " + std::to_string(crossPromo->maxCount);
        s.rows.emplace_back("cross-promotion interstitial", state);
    }
    s.lines.assign(lines_.begin(), lines_.end());
    s.empty = "(no ad requests yet)";
    return s;
}

engine::DevSection AdsView::Analytics() const {
    engine::DevSection s;
    auto* service = world_->GetSystem<platform::analytics_service::AnalyticsService>();
    if (!service) {
        s.empty = "(no analytics service in this world)";
        return s;
    }
    const auto& events = service->events();
    s.rows.emplace_back("collection", service->collectionEnabled() ? "on" : "off (events are refused)");
    s.rows.emplace_back("accepted", std::to_string(events.total()));
    // The size test keeps the unsigned subtraction from wrapping. With 250 events the loop starts
    // at 50 and shows the last 200; with 30 it starts at 0.
    const std::size_t first = events.size() > kKeptLines ? events.size() - kKeptLines : 0;
    for (std::size_t i = first; i < events.size(); ++i)
        s.lines.push_back(Seconds(events[i].realTime) + " (game " + Seconds(events[i].gameTime) + ")  " + events[i].name);
    s.empty = "(no events accepted yet)";
    return s;
}

}  // namespace app
