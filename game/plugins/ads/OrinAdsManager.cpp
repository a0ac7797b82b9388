/*
 * Drives interstitials, rewarded videos and the banner through the world's mediation SDK, with the
 * cross-promotion interstitial as second choice. Start initialises the SDK and requests the first
 * ads; OnEnable subscribes to its events and OnDisable undoes that. ShowInterstitial notes what is
 * loaded in isADLoad or isCPLoad, and the countdown routine reads those flags when it ends. A
 * rewarded video takes two calls, the offer and then the Yes button, and its reward arrives by
 * event. Banner calls and the cross-promotion notices share two flags that decide whether the
 * banner is visible.
 */
#include "game/plugins/ads/OrinAdsManager.h"

#include <optional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/CrossPromoLink.h"
#include "game/session/SingleInstance.h"

namespace game {

using platform::android::JObject;
using platform::android::JRunnable;
using platform::mediation::ImpressionData;
using platform::mediation::SdkError;
using platform::mediation::SdkPlacement;


namespace {

// An SDK event line: its descriptions, names and ids come from the ad networks, so the whole
// line goes through PrintableText (the fixed texts are printable and pass unchanged).
void Say(const std::string& line) { engine::Log::Info(engine::PrintableText(line)); }
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
std::string Code(const SdkError& e) { return std::to_string(e.code); }

}  // namespace

OrinAdsManager* OrinAdsManager::Instance(engine::World& world) {
    return SingleInstance<OrinAdsManager>::Instance(world);
}

// Asked for on each use and null in a world without an SDK, so each caller tests the result and
// its ad call then has no effect.
platform::mediation::MediationSdk* OrinAdsManager::sdk() { return platform::mediation::MediationSdk::Of(world()); }

void OrinAdsManager::SetPanelActive(const engine::Handle<engine::GameObject>& panel, bool active) {
    if (engine::GameObject* object = panel.Get()) object->SetActive(active);
}

OrinAdsManager::~OrinAdsManager() {
    // The notices belong to the world and can outlive this manager, while their handlers capture
    // `this`; one left behind would run on a freed object. After OnDisable both ids are already
    // removed, so Unsubscribe must accept an id twice.
    CrossPromoInterstitialNotices& notices = CrossPromoNotices(world());
    notices.onAdOpening.Unsubscribe(openingNotice_);
    notices.onAdClosed.Unsubscribe(closedNotice_);
}

void OrinAdsManager::Awake() {
    if (!isFromAwake) SingleInstance<OrinAdsManager>::Replace(*this);
    isFromAwake = true;
}

void OrinAdsManager::OnDestroy() {
    SingleInstance<OrinAdsManager>::Unregister(*this);
}

void OrinAdsManager::OnEnable() { SubscribeAll(); }

void OrinAdsManager::OnDisable() {
    for (auto& unsubscribe : unsubscribers_) unsubscribe();
    unsubscribers_.clear();
}

// Every run adds a full set of handlers, so OnDisable has to come between two runs; otherwise one
// watched video would call the reward callback twice.
void OrinAdsManager::SubscribeAll() {
    // Subscribes and stores the matching removal together. The stored closure refers to the event
    // object itself, which therefore has to live until OnDisable has run it.
    auto sub = [this](auto& event, auto handler) {
        const auto id = event.Subscribe(std::move(handler));
        unsubscribers_.push_back([&event, id] { event.Unsubscribe(id); });
    };
    if (platform::mediation::MediationSdk* s = sdk()) {
        auto& e = s->events;
        // Rewarded video.
        sub(e.RewardedVideoAdOpenedEvent, [] { Say("unity-script: I got RewardedVideoAdOpenedEvent"); });
        sub(e.RewardedVideoAdClosedEvent, [this] {
            Say("unity-script: I got RewardedVideoAdClosedEvent");
            SetPanelActive(rewardedVideoPanel, false);
        });
        sub(e.RewardedVideoAdStartedEvent, [] { Say("unity-script: I got RewardedVideoAdStartedEvent"); });
        // Closed and ended both hide the offer panel, so it goes away whichever arrives first;
        // hiding it twice does no harm.
        sub(e.RewardedVideoAdEndedEvent, [this] {
            Say("unity-script: I got RewardedVideoAdEndedEvent");
            SetPanelActive(rewardedVideoPanel, false);
        });
        sub(e.RewardedVideoAvailabilityChangedEvent, [](bool canShowAd) {
            Say(std::string("unity-script: I got RewardedVideoAvailabilityChangedEvent, value = ") + TrueFalse(canShowAd));
        });
        // The reward hangs on this event alone: opening, ending or closing a video calls no
        // callback. An empty callback leaves just the log line.
        sub(e.RewardedVideoAdRewardedEvent, [this](const SdkPlacement& p) {
            // A copy: the callback may offer the next video, which replaces the stored one.
            if (OnRewardedComplete callback = tmpOnRewardedComplete)
                callback(std::string(kRewardedVideoComplete), "Orin_rewardedReceiveReward");
            Say("unity-script: I got RewardedVideoAdRewardedEvent, amount = " + std::to_string(p.rewardAmount) +
                " name = " + p.rewardName);
        });
        sub(e.RewardedVideoAdClickedEvent, [](const SdkPlacement& p) {
            Say("unity-script: I got RewardedVideoAdClickedEvent, name = " + p.rewardName);
        });
        sub(e.RewardedVideoAdShowFailedEvent, [](const SdkError& err) {
            Say("unity-script: I got RewardedVideoAdShowFailedEvent, code :  " + Code(err) + ", description : " + err.description);
        });
        // Rewarded video, demand-only.
        sub(e.RewardedVideoAdLoadedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got RewardedVideoAdLoadedDemandOnlyEvent for instance: " + id);
        });
        // The demand-only handlers, here and for interstitials, write log lines and change no
        // state; panels, rewards and reloads follow the plain events.
        sub(e.RewardedVideoAdLoadFailedDemandOnlyEvent, [](const std::string& id, const SdkError& err) {
            Say("unity-script: I got RewardedVideoAdLoadFailedDemandOnlyEvent for instance: " + id + ", code :  " + Code(err) +
                ", description : " + err.description);
        });
        sub(e.RewardedVideoAdOpenedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got RewardedVideoAdOpenedDemandOnlyEvent for instance: " + id);
        });
        sub(e.RewardedVideoAdRewardedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got RewardedVideoAdRewardedDemandOnlyEvent for instance: " + id);
        });
        sub(e.RewardedVideoAdClosedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got RewardedVideoAdClosedDemandOnlyEvent for instance: " + id);
        });
        sub(e.RewardedVideoAdShowFailedDemandOnlyEvent, [](const std::string& id, const SdkError& err) {
            Say("unity-script: I got RewardedVideoAdShowFailedDemandOnlyEvent for instance: " + id + ", code :  " + Code(err) +
                ", description : " + err.description);
        });
        sub(e.RewardedVideoAdClickedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got RewardedVideoAdClickedDemandOnlyEvent for instance: " + id);
        });
        // Interstitial.
        sub(e.InterstitialAdReadyEvent, [] { Say("unity-script: I got InterstitialAdReadyEvent"); });
        sub(e.InterstitialAdLoadFailedEvent, [](const SdkError& err) {
            Say("unity-script: I got InterstitialAdLoadFailedEvent, code: " + Code(err) + ", description : " + err.description);
        });
        sub(e.InterstitialAdShowSucceededEvent, [] { Say("unity-script: I got InterstitialAdShowSucceededEvent"); });
        sub(e.InterstitialAdShowFailedEvent, [](const SdkError& err) {
            Say("unity-script: I got InterstitialAdShowFailedEvent, code :  " + Code(err) + ", description : " + err.description);
        });
        sub(e.InterstitialAdClickedEvent, [] { Say("unity-script: I got InterstitialAdClickedEvent"); });
        sub(e.InterstitialAdOpenedEvent, [] { Say("unity-script: I got InterstitialAdOpenedEvent"); });
        // A shown interstitial is used up, so closing one sets off the request for the next, a
        // frame later and outside this handler.
        sub(e.InterstitialAdClosedEvent, [this] {
            StartCoroutine(RequestInterstitialCR());
            SetPanelActive(adsLoadingPanel, false);
            Say("unity-script: I got InterstitialAdClosedEvent");
        });
        // Interstitial, demand-only.
        sub(e.InterstitialAdReadyDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got InterstitialAdReadyDemandOnlyEvent for instance: " + id);
        });
        sub(e.InterstitialAdLoadFailedDemandOnlyEvent, [](const std::string& id, const SdkError& err) {
            Say("unity-script: I got InterstitialAdLoadFailedDemandOnlyEvent for instance: " + id + ", error code: " + Code(err) +
                ",error description : " + err.description);
        });
        sub(e.InterstitialAdShowFailedDemandOnlyEvent, [](const std::string& id, const SdkError& err) {
            Say("unity-script: I got InterstitialAdShowFailedDemandOnlyEvent for instance: " + id + ", error code :  " +
                Code(err) + ",error description : " + err.description);
        });
        sub(e.InterstitialAdClickedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got InterstitialAdClickedDemandOnlyEvent for instance: " + id);
        });
        sub(e.InterstitialAdOpenedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got InterstitialAdOpenedDemandOnlyEvent for instance: " + id);
        });
        sub(e.InterstitialAdClosedDemandOnlyEvent, [](const std::string& id) {
            Say("unity-script: I got InterstitialAdClosedDemandOnlyEvent for instance: " + id);
        });
        // Banner and revenue.
        sub(e.BannerAdLoadedEvent, [] { Say("unity-script: I got BannerAdLoadedEvent"); });
        sub(e.BannerAdLoadFailedEvent, [](const SdkError& err) {
            Say("unity-script: I got BannerAdLoadFailedEvent, code: " + Code(err) + ", description : " + err.description);
        });
        sub(e.BannerAdClickedEvent, [] { Say("unity-script: I got BannerAdClickedEvent"); });
        sub(e.BannerAdScreenPresentedEvent, [] { Say("unity-script: I got BannerAdScreenPresentedEvent"); });
        sub(e.BannerAdScreenDismissedEvent, [] { Say("unity-script: I got BannerAdScreenDismissedEvent"); });
        sub(e.BannerAdLeftApplicationEvent, [] { Say("unity-script: I got BannerAdLeftApplicationEvent"); });
        sub(e.ImpressionSuccessEvent, [](const ImpressionData& data) {
            Say("unity - script: I got ImpressionSuccessEvent ToString(): " + data.text);
            Say("unity - script: I got ImpressionSuccessEvent allData: " + data.allData);
        });
    }
    CrossPromoInterstitialNotices& notices = CrossPromoNotices(world());
    sub(notices.onAdOpening, [this](const std::string& type) { CrossPromoInterstitial__onAdOpening(type); });
    sub(notices.onAdClosed, [this](const std::string& type) { CrossPromoInterstitial__onAdClosed(type); });
    // lastSubscription is the newest id on each event, so another subscriber added before these
    // lines would give the destructor the wrong id to remove.
    openingNotice_ = notices.onAdOpening.lastSubscription();
    closedNotice_ = notices.onAdClosed.lastSubscription();
}

void OrinAdsManager::Start() {
    // Comes before the Android part, whose early return would otherwise leave the ads unstarted.
    initializeIronSourceAds();
    world().application().targetFrameRate = 60;
    if (world().application().platform == engine::RuntimePlatform::Android) {
        Say("unity-script: Screen SafeArea disable");
        platform::android::AndroidBridge* android = platform::android::AndroidBridge::Of(world());
        if (!android) {
            engine::Log::Error("OrinAdsManager: running on Android without an Android bridge in this world; "
                               "the window keeps its display cut-out mode");
            return;
        }
        // A window's layout is to be changed on Android's UI thread, so the work is posted there.
        // This activity object serves for posting; the task fetches the activity anew when it
        // runs.
        const JObject activity = android->GetStatic(platform::android::kPlayerClass, "currentActivity").object();
        // The task holds the bridge, which owns the queue the task waits in.
        if (!activity.isNull())
            android->Call(activity, "runOnUiThread", {JRunnable([android] { DisableExtendedArea(*android); })});
    }
}

// Walks from activity to window to layout attributes and gives up without a change at the first
// null object, missing constant or failed write.
void OrinAdsManager::DisableExtendedArea(platform::android::AndroidBridge& android) {
    using platform::android::kLayoutParamsClass;
    const JObject activity = android.GetStatic(platform::android::kPlayerClass, "currentActivity").object();
    if (activity.isNull()) return;
    const JObject window = android.Call(activity, "getWindow").object();
    if (window.isNull()) return;
    const JObject attributes = android.Call(window, "getAttributes").object();
    if (attributes.isNull()) return;
    // Android releases that know no display cut-out mode lack this constant; the empty result
    // leaves the window as it is.
    const std::optional<int> never = android.GetStatic(kLayoutParamsClass, "LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER").integer();
    if (!never) return;
    if (!android.SetField(attributes, "layoutInDisplayCutoutMode", *never).ok()) return;
    // Writing the field changes the attributes object alone; handing it back to the window is what
    // makes the new mode take effect.
    android.Call(window, "setAttributes", {attributes});
}

void OrinAdsManager::initializeIronSourceAds() {
    // Init has to precede the banner and interstitial requests below. Without an SDK both still
    // run, but send nothing.
    if (platform::mediation::MediationSdk* s = sdk()) {
        s->Init(_appKey);
    } else {
        engine::Log::Info("OrinAdsManager: no mediation SDK in this world; ads are off");
    }
    InitializeISBanner();
    RequestISInterstitial();
}

void OrinAdsManager::OnApplicationPause(bool isPaused) {
    Say(std::string("unity-script: OnApplicationPause = ") + TrueFalse(isPaused));
    if (platform::mediation::MediationSdk* s = sdk()) s->OnApplicationPause(isPaused);
}

// ---------------------------------------------------------------- interstitials

bool OrinAdsManager::isInterstitialReady(engine::World& world) {
    platform::mediation::MediationSdk* s = platform::mediation::MediationSdk::Of(world);
    return s && s->IsInterstitialReady();
}

// More than a query: a true result also sets isADLoad, which tells a running or coming countdown
// to show the mediation interstitial.
bool OrinAdsManager::IsAdLoad() {
    if (!isInterstitialReady(world())) return false;
    isADLoad = true;
    return true;
}

// The same for the cross-promotion interstitial and isCPLoad. A lookup that finds nothing counts
// as not loaded, and the flag keeps its value.
bool OrinAdsManager::IsCrossPromoLoad() {
    CrossPromoInterstitialLink* crossPromo = FindCrossPromoInterstitial(world());
    if (!crossPromo || !crossPromo->isLoaded()) return false;
    isCPLoad = true;
    return true;
}

void OrinAdsManager::ShowInterstitial(PlaceholderName placeholderName) {
    // `||` stops at the first true answer, so the cross-promotion ad is asked about only when the
    // mediation SDK has none ready, and one call sets at most one of the two flags.
    if (IsAdLoad() || IsCrossPromoLoad()) StartCoroutine(AdTimerAndShowAds(3, placeholderName));
    // Runs also when nothing was ready, so a later call may find an ad. RequestISInterstitial
    // skips the load while one is still ready.
    StartCoroutine(RequestInterstitialCR());
}

engine::Routine OrinAdsManager::AdTimerAndShowAds(int seconds, PlaceholderName placeholderName) {
    // Counted down also when the routine is stopped early (its object deactivated).
    struct Running {
        int& count;
        explicit Running(int& c) : count(++c) {}
        ~Running() { --count; }
    } running(countdowns_);
    lastCountdown_ = placeholderName;
    int counter = seconds;
    engine::Handle<engine::Text> label;
    if (engine::GameObject* overlay = adsLoadingPanel.Get()) {
        const auto& children = overlay->transform().children();
        // Without a child or a label the countdown runs the same, but shows no number. A handle is
        // kept, not a pointer, as the label may be freed during a wait.
        if (!children.empty()) label = engine::HandleOf(engine::FindNearestText(children.front()->gameObject(), true));
        overlay->SetActive(true);
    }
    // Each count lasts half a second of real time: 3 shows "3", "2", "1" and ends after about 1.5
    // s, even while the game is frozen. Zero or less skips the loop.
    while (counter > 0) {
        if (engine::Text* text = label.Get()) text->text = "Ad is Loading in \n" + std::to_string(counter);
        co_await engine::WaitForSecondsRealtime(0.5);
        --counter;
    }
    SetPanelActive(adsLoadingPanel, false);
    // The flags are read after the countdown and cleared before showing. If two countdowns overlap
    // on one ready ad, the first takes the flag and the second finds it down, unless it was set
    // again meanwhile.
    if (isADLoad) {
        isADLoad = false;
        if (platform::mediation::MediationSdk* s = sdk()) s->ShowInterstitial(ToString(placeholderName));
    } else if (isCPLoad) {
        Say("[Yodo1 Mas] Interstitial ad has not been cached.");
        isCPLoad = false;
        // Found again, since the instance may have gone or lost its picture during the countdown;
        // then nothing is shown.
        CrossPromoInterstitialLink* crossPromo = FindCrossPromoInterstitial(world());
        if (crossPromo && crossPromo->isLoaded()) crossPromo->showInterstitial();
    }
}

engine::Routine OrinAdsManager::RequestInterstitialCR() {
    co_await engine::NextFrame();
    RequestISInterstitial();
}

void OrinAdsManager::RequestISInterstitial() {
    if (isInterstitialReady(world())) return;
    Say("unity-script: RequestISInterstitial");
    if (platform::mediation::MediationSdk* s = sdk()) s->LoadInterstitial();
}

// ---------------------------------------------------------------- rewarded videos

bool OrinAdsManager::HasRewardedVideo() {
    platform::mediation::MediationSdk* s = sdk();
    return s && s->IsRewardedVideoAvailable();
}

// Only makes the offer: the panel opens, and placement and callback wait for
// YesBtnForRewardedVideo. When no video is available the callback is dropped without a call, and
// an earlier offer stays stored.
void OrinAdsManager::ShowRewardedVideo(PlaceholderName rewardedVideoPlacement, OnRewardedComplete rewardedcallback) {
    if (HasRewardedVideo()) {
        SetPanelActive(rewardedVideoPanel, true);
        placeholder = rewardedVideoPlacement;
        rewardedCallBack = std::move(rewardedcallback);
    } else {
        Say("Rewarded_Video_Not_Available_On" + ToString(rewardedVideoPlacement));
    }
}

void OrinAdsManager::YesBtnForRewardedVideo() {
    // The reward event calls this copy. An offer made while the video plays changes
    // rewardedCallBack but not the copy, so the running video still pays its own reward.
    tmpOnRewardedComplete = rewardedCallBack;
    if (platform::mediation::MediationSdk* s = sdk()) s->ShowRewardedVideo(ToString(placeholder));
}

// ---------------------------------------------------------------- the banner

void OrinAdsManager::InitializeISBanner() {
    if (platform::mediation::MediationSdk* s = sdk())
        s->LoadBanner(platform::mediation::BannerSize::Banner, platform::mediation::BannerPosition::Top,
                      ToString(PlaceholderName::Orin_Banner));
}

void OrinAdsManager::showBanner() {
    // Noted even while the cross-promotion ad is open: the call then returns early, and the
    // closing notice displays the banner because the flag is false.
    _isDevBannerHide = false;
    if (crossPromoInterstitialEnabled) return;
    if (platform::mediation::MediationSdk* s = sdk()) s->DisplayBanner();
}

void OrinAdsManager::hideBanner() {
    _isDevBannerHide = true;
    if (platform::mediation::MediationSdk* s = sdk()) s->HideBanner();
}

void OrinAdsManager::destroyBanner() {
    if (platform::mediation::MediationSdk* s = sdk()) s->DestroyBanner();
}

void OrinAdsManager::CrossPromoInterstitial__onAdOpening(const std::string&) {
    // Hides the banner without touching _isDevBannerHide, so the closing notice can still tell
    // whether the game wants it shown.
    if (!_isDevBannerHide)
        if (platform::mediation::MediationSdk* s = sdk()) s->HideBanner();
    crossPromoInterstitialEnabled = true;
}

void OrinAdsManager::CrossPromoInterstitial__onAdClosed(const std::string&) {
    // Follows the latest request: showBanner, opening, closing gives a visible banner again;
    // showBanner, opening, hideBanner, closing leaves it hidden.
    if (!_isDevBannerHide)
        if (platform::mediation::MediationSdk* s = sdk()) s->DisplayBanner();
    crossPromoInterstitialEnabled = false;
}

}  // namespace game
