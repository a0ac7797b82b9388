/*
 * Connects the demo's actions to the ad, cross-promotion and analytics managers, which are looked
 * up in the component's world at each call and not kept. Interstitial and rewarded actions differ
 * only in placement and pass through ShowInterstitialAt and ShowRewardedAt. Rewarded videos pay
 * test coins into the player preferences through CreditTestCoins, whatever the placement. A
 * missing manager costs only its own operation, in many cases with one error line, and the rest
 * goes on.
 */
#include "game/plugins/ads/OrinAllPluginsDemo.h"

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/crosspromo/CrossPromoBanner.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"
#include "platform/mediation/MediationSdk.h"

namespace game {
namespace {

constexpr int kSceneMainMenu = 1;

void Skipped(const char* operation, const char* missing) {
    engine::Log::Error(std::string("OrinAllPluginsDemo: ") + operation + ": no " + missing + "; skipped");
}

// Calls `call` with the ad manager, or says the operation was skipped.
void WithAds(engine::World& world, const char* operation, const std::function<void(OrinAdsManager&)>& call) {
    if (OrinAdsManager* ads = OrinAdsManager::Instance(world))
        call(*ads);
    else
        Skipped(operation, "ad manager");
}

// The test-coin reward; the label is written only while it lives.
void CreditTestCoins(const engine::Handle<engine::Text>& label, const std::string& adState) {
    // Any other state pays nothing and leaves the stored balance and the label alone.
    if (adState != kRewardedVideoComplete) return;
    engine::Log::Info("You got 100 coins reward");
    // Added in 64 bits, because the sum can pass the int range the store takes. A stored
    // 2147483647 plus a positive reward would overflow an int; here the sum is seen to be too
    // large and the balance stays 2147483647.
    const std::int64_t sum =
        std::int64_t{engine::PlayerPrefs::GetInt(OrinAllPluginsDemo::kDummyCoinsKey, 0)} + OrinAllPluginsDemo::kTestCoinsPerVideo;
    int balance = static_cast<int>(sum);
    if (sum > std::numeric_limits<int>::max()) {
        balance = std::numeric_limits<int>::max();
        engine::Log::Error("OrinAllPluginsDemo: the test coins are at the largest balance the store holds; kept there");
    }
    // Stored before the label is touched, so the coins count even when the label is gone.
    engine::PlayerPrefs::SetInt(OrinAllPluginsDemo::kDummyCoinsKey, balance);
    if (engine::Text* text = label.Get()) text->text = "Total Coins: " + std::to_string(balance);
}

}  // namespace

// The steps are independent: without a cross-promotion banner the mediation banner is still asked
// for and the analytics call still made. Absent analytics is passed over without a log line.
void OrinAllPluginsDemo::Start() {
    if (CrossPromoBanner* banner = CrossPromoBanner::Instance(world()))
        banner->ShowCrossPromoBanner();
    else
        Skipped("Start", "cross-promotion banner");
    showBanner();
    if (OrinAnalyticsManager* analytics = OrinAnalyticsManager::Instance(world())) analytics->LogFPSEvent();
}

void OrinAllPluginsDemo::showBanner() { WithAds(world(), "showBanner", [](OrinAdsManager& ads) { ads.showBanner(); }); }
void OrinAllPluginsDemo::hideBanner() { WithAds(world(), "hideBanner", [](OrinAdsManager& ads) { ads.hideBanner(); }); }
void OrinAllPluginsDemo::destroyBanner() {
    WithAds(world(), "destroyBanner", [](OrinAdsManager& ads) { ads.destroyBanner(); });
}

void OrinAllPluginsDemo::IntegrationTesting() {
    if (auto* sdk = platform::mediation::MediationSdk::Of(world()))
        sdk->ValidateIntegration();
    else
        Skipped("IntegrationTesting", "mediation SDK");
}

// The operation name is used only in the log line for a missing manager; the placement is what
// reaches the ad manager.
void OrinAllPluginsDemo::ShowInterstitialAt(const char* operation, PlaceholderName placement) {
    WithAds(world(), operation, [placement](OrinAdsManager& ads) { ads.ShowInterstitial(placement); });
}

void OrinAllPluginsDemo::showInterstitialMainMenu() { ShowInterstitialAt("showInterstitialMainMenu", PlaceholderName::MainMenu); }
void OrinAllPluginsDemo::showInterstitialExit() { ShowInterstitialAt("showInterstitialExit", PlaceholderName::Location1); }
void OrinAllPluginsDemo::showInterstitialStore() { ShowInterstitialAt("showInterstitialStore", PlaceholderName::Item_Store); }
void OrinAllPluginsDemo::showInterstitialLvlSelect() { ShowInterstitialAt("showInterstitialLvlSelect", PlaceholderName::Level_Start); }
void OrinAllPluginsDemo::showInterstitialGameComplete() {
    ShowInterstitialAt("showInterstitialGameComplete", PlaceholderName::Level_Complete);
}
void OrinAllPluginsDemo::showInterstitialSettings() { ShowInterstitialAt("showInterstitialSettings", PlaceholderName::Settings); }

void OrinAllPluginsDemo::showCrossPromoInterstitial() {
    if (CrossPromoInterstitial* interstitial = CrossPromoInterstitial::Instance(world())) interstitial->showInterstitial();
}

void OrinAllPluginsDemo::ShowCrossPromoiconsWithXButton() {
    if (CrossPromoClientController* icons = CrossPromoClientController::Instance(world()))
        icons->ShowIcons(ScreeName::MainMenu);
    else
        Skipped("ShowCrossPromoiconsWithXButton", "cross-promotion icon");
}

void OrinAllPluginsDemo::ShowRewardedAt(const char* operation, PlaceholderName placement) {
    // Both lambdas hold copies, the label handle included, and neither captures this component.
    // The reward arrives only after the player confirms and watches, when the demo object may be
    // gone; the coins are then still credited and only the label write is skipped.
    WithAds(world(), operation, [placement, label = totalCoins](OrinAdsManager& ads) {
        ads.ShowRewardedVideo(placement, [label](const std::string& adState, const std::string&) {
            CreditTestCoins(label, adState);
        });
    });
}

void OrinAllPluginsDemo::showRewardedMainMenuVideo() { ShowRewardedAt("showRewardedMainMenuVideo", PlaceholderName::MainMenuRewarded); }
void OrinAllPluginsDemo::showRewardedStoreVideo() { ShowRewardedAt("showRewardedStoreVideo", PlaceholderName::ItemSelectionRewarded); }

// Takes the same path as a rewarded video, so calling it with "incentivized_result_complete"
// credits coins without any ad.
void OrinAllPluginsDemo::TestCoinsRewarded(const std::string& adState, const std::string&) { CreditTestCoins(totalCoins, adState); }

// The event is named after the button's object, so renaming that object in the scene changes the
// event that is logged.
void OrinAllPluginsDemo::FlurryEventsBtnClick(const engine::Button& btn) {
    if (OrinAnalyticsManager* analytics = OrinAnalyticsManager::Instance(world()))
        analytics->LogEvent(btn.gameObject().name());
    else
        Skipped("FlurryEventsBtnClick", "analytics manager");
}

void OrinAllPluginsDemo::GoToHome() {
    if (engine::GameObject* panel = loadingPanel.Get()) panel->SetActive(true);
    if (OrinAdsManager* ads = OrinAdsManager::Instance(world())) ads->ShowInterstitial(PlaceholderName::HomeBtn);
    // The scene load is requested right away and does not wait for a countdown that
    // ShowInterstitial may have just started.
    world().LoadScene(kSceneMainMenu);
}

void OrinAllPluginsDemo::requestInterstitial() {}
void OrinAllPluginsDemo::showInterstitialCallback() {}
void OrinAllPluginsDemo::requestRewardedVideo() {}
void OrinAllPluginsDemo::showNativeRect() {}
void OrinAllPluginsDemo::hideNativeRect() {}
void OrinAllPluginsDemo::destroyNativeRect() {}

}  // namespace game
