// The game's single entry point to advertising. It starts the mediation SDK with the app key,
// loads the first banner and interstitial, forwards the application's pause, and handles the
// SDK's 35 events (subscribed while enabled, so re-enabling never delivers one twice).
// Interstitials come after a visible 1.5 s countdown ("Ad is Loading in " 3, 2, 1, in real
// time), with the cross-promotion interstitial in place of a missing mediation ad; rewarded
// videos go through the confirmation panel; the banner is displayed only while no screen has
// hidden it and the cross-promotion interstitial is closed. Screens reach it through
// `Instance`, which yields null when no manager exists (callers then skip the ad).
// The SDK is the world's platform::mediation::MediationSdk system; without one every SDK call
// is skipped (one error line at start). On Android the start also posts DisableExtendedArea to
// the activity's UI thread through the world's platform::android::AndroidBridge (none: one error
// line, the window keeps its cut-out mode).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/plugins/ads/OrinAdTypes.h"
#include "platform/android/AndroidBridge.h"
#include "platform/mediation/MediationSdk.h"

namespace game {

class OrinAdsManager : public engine::Component {
public:
    std::string _appKey;
    // Countdown overlay; its first child carries the countdown's label. May be absent.
    engine::Handle<engine::GameObject> adsLoadingPanel;
    // Confirmation panel before a rewarded video; its confirm button calls YesBtnForRewardedVideo.
    engine::Handle<engine::GameObject> rewardedVideoPanel;
    bool isFromAwake = false;
    bool _isDevBannerHide = false;
    OnRewardedComplete tmpOnRewardedComplete;
    bool isADLoad = false;
    bool isCPLoad = false;
    PlaceholderName placeholder = PlaceholderName::NONE;
    OnRewardedComplete rewardedCallBack;
    bool crossPromoInterstitialEnabled = false;

    // The registered live manager, else the first one found in the loaded scenes (then
    // registered), else null.
    static OrinAdsManager* Instance(engine::World& world);

    // ---- interstitials
    // Countdown then the ad when a mediation or cross-promotion interstitial is loaded; in
    // every case a reload at the next frame.
    void ShowInterstitial(PlaceholderName placeholderName);
    // Whether the world's SDK has an interstitial ready.
    static bool isInterstitialReady(engine::World& world);
    bool IsAdLoad();
    bool IsCrossPromoLoad();
    // Loads an interstitial unless one is ready.
    void RequestISInterstitial();

    // ---- rewarded videos
    bool HasRewardedVideo();
    // Offers the video (the confirmation panel); unavailable: one log line, `rewardedcallback`
    // is never called. A later offer before confirmation replaces the placement and callback.
    void ShowRewardedVideo(PlaceholderName rewardedVideoPlacement, OnRewardedComplete rewardedcallback);
    void YesBtnForRewardedVideo();

    // ---- the banner
    void InitializeISBanner();
    void showBanner();
    void hideBanner();
    void destroyBanner();
    void CrossPromoInterstitial__onAdOpening(const std::string& type);
    void CrossPromoInterstitial__onAdClosed(const std::string& type);

    void initializeIronSourceAds();

    // Lays the app's window out of the display cut-out: the running activity's window gets
    // attributes whose layoutInDisplayCutoutMode is LayoutParams' LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER.
    // Meant for the Android UI thread; touches no manager. Stops at the first failing bridge
    // call (the bridge logs it).
    static void DisableExtendedArea(platform::android::AndroidBridge& android);

    // Countdowns before an ad running now (two requests may overlap), and the placement of the
    // last one started (NONE before any).
    int countdownsRunning() const { return countdowns_; }
    PlaceholderName lastCountdownPlacement() const { return lastCountdown_; }

    // Subscriptions held now (35 SDK events and the two cross-promotion notices while enabled).
    int subscriptionCount() const { return static_cast<int>(unsubscribers_.size()); }

    // One freed with its world, without OnDisable, stops listening to the static
    // cross-promotion notices too.
    ~OrinAdsManager() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool isPaused) override;

private:
    engine::Routine AdTimerAndShowAds(int seconds, PlaceholderName placeholderName);
    engine::Routine RequestInterstitialCR();
    platform::mediation::MediationSdk* sdk();
    void SubscribeAll();
    void SetPanelActive(const engine::Handle<engine::GameObject>& panel, bool active);

    std::vector<std::function<void()>> unsubscribers_;
    int countdowns_ = 0;
    PlaceholderName lastCountdown_ = PlaceholderName::NONE;
    platform::mediation::SubscriptionId openingNotice_ = 0, closedNotice_ = 0;
};

}  // namespace game
