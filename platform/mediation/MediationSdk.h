// The ad mediation SDK simulator: the calls the ad manager makes of a mediation SDK
// (initialise, interstitial, rewarded video, banner, pause, integration check) and its 35
// events. Its behaviour (fill, load latency, availability, banner success, how the viewer
// watches) is a set of settings that tests and the scenario runner change.
//
// Events are never raised inside the call that caused them: each is queued and raised on the
// main thread at the start of a later frame (OnFrameBegin), in the order queued. A shown ad is
// a full-screen test ad built as UI objects on a persistent canvas ("MediationTestAd"): its
// placement name, a close control ("closeAdBtn"), and for a rewarded video a countdown of its
// length before it can be finished ("finishAdBtn"). A loaded banner, while displayed, is a test
// strip at its position ("MediationTestBanner": "bannerTxt" carries its placement), drawn over
// the game's screens and under a full-screen ad; it takes no taps.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/RecentList.h"
#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"
#include "engine/ui/UI.h"

namespace platform::mediation {

// An SDK error as its events carry it.
struct SdkError {
    int code = 0;
    std::string description;
};

// The reward of a rewarded placement.
struct SdkPlacement {
    std::string placementName;
    std::string rewardName = "Coins";
    int rewardAmount = 1;
};

// One revenue record.
struct ImpressionData {
    std::string text;     // its text form
    std::string allData;  // its raw data string
};

enum class BannerSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };
enum class BannerPosition { Top, Bottom };

using SubscriptionId = int;

// One SDK event: handlers subscribe and unsubscribe by id; the SDK raises it.
template <class... Args>
class SdkEvent {
public:
    SubscriptionId Subscribe(std::function<void(Args...)> handler) {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void Unsubscribe(SubscriptionId id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    int subscriberCount() const { return static_cast<int>(handlers_.size()); }
    // The id the last Subscribe returned (0 before any).
    SubscriptionId lastSubscription() const { return lastId_; }
    // Calls the handlers subscribed when the call began.
    void Raise(const Args&... args) const {
        const std::vector<Entry> copy = handlers_;
        for (const Entry& e : copy) e.handler(args...);
    }

private:
    struct Entry {
        SubscriptionId id;
        std::function<void(Args...)> handler;
    };
    std::vector<Entry> handlers_;
    SubscriptionId lastId_ = 0;
};

// The 35 events, named as the SDK names them.
struct MediationEvents {
    SdkEvent<> RewardedVideoAdOpenedEvent, RewardedVideoAdClosedEvent, RewardedVideoAdStartedEvent,
        RewardedVideoAdEndedEvent;
    SdkEvent<bool> RewardedVideoAvailabilityChangedEvent;
    SdkEvent<SdkPlacement> RewardedVideoAdRewardedEvent, RewardedVideoAdClickedEvent;
    SdkEvent<SdkError> RewardedVideoAdShowFailedEvent;
    SdkEvent<std::string> RewardedVideoAdOpenedDemandOnlyEvent, RewardedVideoAdClosedDemandOnlyEvent,
        RewardedVideoAdLoadedDemandOnlyEvent, RewardedVideoAdRewardedDemandOnlyEvent,
        RewardedVideoAdClickedDemandOnlyEvent;
    SdkEvent<std::string, SdkError> RewardedVideoAdShowFailedDemandOnlyEvent,
        RewardedVideoAdLoadFailedDemandOnlyEvent;
    SdkEvent<> InterstitialAdReadyEvent, InterstitialAdShowSucceededEvent, InterstitialAdClickedEvent,
        InterstitialAdOpenedEvent, InterstitialAdClosedEvent;
    SdkEvent<SdkError> InterstitialAdLoadFailedEvent, InterstitialAdShowFailedEvent;
    SdkEvent<std::string> InterstitialAdReadyDemandOnlyEvent, InterstitialAdClickedDemandOnlyEvent,
        InterstitialAdOpenedDemandOnlyEvent, InterstitialAdClosedDemandOnlyEvent;
    SdkEvent<std::string, SdkError> InterstitialAdLoadFailedDemandOnlyEvent,
        InterstitialAdShowFailedDemandOnlyEvent;
    SdkEvent<> BannerAdLoadedEvent, BannerAdClickedEvent, BannerAdScreenPresentedEvent,
        BannerAdScreenDismissedEvent, BannerAdLeftApplicationEvent;
    SdkEvent<SdkError> BannerAdLoadFailedEvent;
    SdkEvent<ImpressionData> ImpressionSuccessEvent;

    // The sum of every event's subscribers.
    int TotalSubscribers() const;
};
inline constexpr int kMediationEventCount = 35;

// How the simulated viewer treats a shown ad.
struct ViewerBehaviour {
    enum class Kind {
        Finish,  // watches to the end: `seconds` of real time, then finishes (rewarded) or closes
        Close,   // closes it after `seconds` of real time (a rewarded one without its reward)
        Manual,  // leaves it up until the test ad's controls (or FinishAd / CloseAd) are used
    };
    Kind kind = Kind::Finish;
    double seconds = 2;
};

struct MediationSettings {
    bool interstitialFill = true;        // a load fills (else InterstitialAdLoadFailedEvent)
    double interstitialLoadSeconds = 1;  // real seconds from a load to InterstitialAdReadyEvent
    bool rewardedAvailable = true;       // HasRewardedVideo
    bool bannerLoads = true;             // a banner load succeeds (else BannerAdLoadFailedEvent)
    ViewerBehaviour viewer;
    double rewardedLengthSeconds = 5;    // the test ad's countdown before it can be finished
};

// One call the simulator received, for tests ("init", "loadInterstitial", "showInterstitial",
// "showRewarded", "loadBanner", "displayBanner", "hideBanner", "destroyBanner", "pause",
// "validate"), with its argument where it has one (the placement, "True"/"False" for pause).
struct SdkCall {
    std::string name;
    std::string argument;
    bool operator==(const SdkCall&) const = default;
};

class MediationSdk : public engine::WorldSystem {
public:
    explicit MediationSdk(engine::World& world) : world_(&world) {}

    // The world's simulator, or null when the host added none.
    static MediationSdk* Of(engine::World& world);

    MediationSettings settings;
    MediationEvents events;

    // ---- the SDK's calls
    // The key is kept but never logged nor recorded.
    void Init(const std::string& appKey);
    void LoadInterstitial();
    bool IsInterstitialReady() const { return interstitialReady_; }
    // Shows the ready interstitial under `placement`; without one raises a show failure.
    void ShowInterstitial(const std::string& placement);
    bool IsRewardedVideoAvailable() const { return settings.rewardedAvailable; }
    // Shows a rewarded video; unavailable: a show failure.
    void ShowRewardedVideo(const std::string& placement);
    void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement);
    void DisplayBanner();
    void HideBanner();
    void DestroyBanner();
    void OnApplicationPause(bool paused);
    void ValidateIntegration();

    // ---- state, for tests and the runner
    bool initialized() const { return initialized_; }
    bool bannerLoaded() const { return bannerLoaded_; }
    // Loaded, displayed and not hidden since.
    bool bannerVisible() const { return bannerLoaded_ && bannerDisplayed_; }
    bool bannerDisplayRequested() const { return bannerDisplayed_; }
    // A load asked for and neither answered nor destroyed since.
    bool bannerLoading() const { return bannerLoading_; }
    // The last banner load failed (and none succeeded since).
    bool bannerLoadFailed() const { return bannerFailed_; }
    // DestroyBanner was called after the last load.
    bool bannerDestroyed() const { return bannerDestroyed_; }
    // HideBanner was called after the last DisplayBanner.
    bool bannerHidden() const { return bannerHidden_; }
    // The size, position and placement of the last banner load.
    BannerSize bannerSize() const { return bannerSize_; }
    BannerPosition bannerPosition() const { return bannerPosition_; }
    const std::string& bannerPlacement() const { return bannerPlacement_; }
    // The rows the shown banner takes across the screen: its edge and its height in pixels;
    // none (Edge::None, height 0) while no banner shows. Each frame begins by handing it to the
    // world's UI system as its reserved strip, which the game's layouts keep clear of.
    engine::ReservedStrip bannerStrip() const;
    // An interstitial load is under way (ready after the load latency).
    bool interstitialLoading() const { return loading_; }
    // The ad on screen: "" when none.
    const std::string& shownPlacement() const { return shown_.placement; }
    bool showingRewarded() const { return !shown_.placement.empty() && shown_.rewarded; }
    // How many shown ads and calls the records keep (the most recent).
    static constexpr std::size_t kRecentShown = 256;
    static constexpr std::size_t kRecentCalls = 1024;
    // The interstitials / rewarded videos shown, by placement, in order (the most recent kRecentShown).
    const engine::RecentList<std::string>& shownInterstitials() const { return shownInterstitials_; }
    const engine::RecentList<std::string>& shownRewarded() const { return shownRewarded_; }
    // The calls received, in order (the most recent kRecentCalls).
    const engine::RecentList<SdkCall>& calls() const { return calls_; }
    // How many calls `name` came since the start or the last ClearRecords (all of them, also
    // those calls() no longer keeps).
    int CallCount(const std::string& name) const;
    void ClearRecords();
    // How many times ClearRecords ran (a reader of calls() tells a cleared and refilled list by it).
    int recordClears() const { return recordClears_; }
    // Makes an interstitial ready at once (the next frame raises InterstitialAdReadyEvent).
    void SetInterstitialReady(bool ready);

    // The viewer's controls: finish the shown ad (a rewarded one grants its reward, even before
    // its countdown) / close it early (no reward). Nothing happens without a shown ad.
    void FinishAd();
    void CloseAd();

    void OnFrameBegin(engine::World& world) override;

private:
    struct Shown {
        std::string placement;
        bool rewarded = false;
        double startedAt = 0;
        bool rewardGiven = false;
    };
    void Record(std::string name, std::string argument = {});
    void Queue(std::function<void()> raise);
    void BuildTestAd();
    void RemoveTestAd();
    void EndShown(bool finished);
    void UpdateCountdown();
    // Builds or removes the test banner to match bannerVisible().
    void SyncTestBanner();
    // The rewarded test ad's length: the finishing viewer's watch time, else the setting.
    double RewardedLength() const;
    double Now() const;

    engine::World* world_;
    bool initialized_ = false;
    std::string appKey_;
    bool interstitialReady_ = false;
    bool loading_ = false;
    double loadDoneAt_ = 0;
    bool bannerLoaded_ = false;
    bool bannerDisplayed_ = false;
    bool bannerLoading_ = false;
    bool bannerFailed_ = false;
    bool bannerDestroyed_ = false;
    bool bannerHidden_ = false;
    int bannerGeneration_ = 0;  // a load's answer counts only while no destroy or later load came
    BannerSize bannerSize_ = BannerSize::Banner;
    BannerPosition bannerPosition_ = BannerPosition::Top;
    std::string bannerPlacement_;
    engine::Handle<engine::GameObject> testBanner_;
    BannerPosition testBannerPosition_ = BannerPosition::Top;  // where the drawn banner sits
    Shown shown_;
    engine::Handle<engine::GameObject> testAd_;
    engine::Handle<engine::Button> finishButton_;
    engine::Handle<engine::Text> countdownLabel_;
    bool reportedAvailability_ = false;
    std::vector<std::function<void()>> queued_;
    engine::RecentList<std::string> shownInterstitials_{kRecentShown};
    engine::RecentList<std::string> shownRewarded_{kRecentShown};
    engine::RecentList<SdkCall> calls_{kRecentCalls};
    std::map<std::string, int, std::less<>> callCounts_;
    int recordClears_ = 0;
};

}  // namespace platform::mediation
