// The developer's test panel for the plugin layer: each operation is bound to one button of
// the panel and exercises one service (the ad banner, interstitials at several placements,
// rewarded videos paying test coins, the mediation SDK's integration check, the
// cross-promotion interstitial, banner and icons, analytics events named after the pressed
// button). No screen of the game leads to it; its home button leads to the main menu.
//
// Ad calls go to OrinAdsManager::Instance, cross-promotion calls to the displays' instances and
// events to OrinAnalyticsManager::Instance; a service that does not exist is skipped with one
// log line naming the operation. Test coins live in the preference "dummycoins" (default 0),
// which nothing else reads.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/OrinAdTypes.h"

namespace game {

class OrinAllPluginsDemo : public engine::Component {
public:
    // The test-coin balance, written after each completed rewarded video.
    engine::Handle<engine::Text> totalCoins;
    // Shown while the main menu is being loaded.
    engine::Handle<engine::GameObject> loadingPanel;

    // The preference holding the test coins, and what one completed video pays.
    static constexpr const char* kDummyCoinsKey = "dummycoins";
    static constexpr int kTestCoinsPerVideo = 100;

    // ---- the banner (the ad manager's operations of the same name)
    void showBanner();
    void hideBanner();
    void destroyBanner();

    // The mediation SDK validates its integration and writes its report to the log.
    void IntegrationTesting();

    // ---- interstitials: ShowInterstitial at MainMenu, Location1, Item_Store, Level_Start,
    // Level_Complete and Settings
    void showInterstitialMainMenu();
    void showInterstitialExit();
    void showInterstitialStore();
    void showInterstitialLvlSelect();
    void showInterstitialGameComplete();
    void showInterstitialSettings();

    // ---- cross-promotion
    // The cross-promotion interstitial's showInterstitial, when its instance exists.
    void showCrossPromoInterstitial();
    // The cross-promotion icon's ShowIcons for the main-menu screen.
    void ShowCrossPromoiconsWithXButton();

    // ---- rewarded videos (MainMenuRewarded / ItemSelectionRewarded) paying test coins
    void showRewardedMainMenuVideo();
    void showRewardedStoreVideo();
    // The test-coin callback of both: on "incentivized_result_complete" it logs "You got 100
    // coins reward", adds 100 to "dummycoins" (held at the 32-bit maximum) and writes
    // "Total Coins: " + the balance to totalCoins; any other adState does nothing. The coins
    // are credited even when the panel has gone by the time the reward comes.
    void TestCoinsRewarded(const std::string& adState, const std::string& adTag);

    // Sends an analytics event named after the pressed button's object.
    void FlurryEventsBtnClick(const engine::Button& btn);

    // Shows loadingPanel, asks for the HomeBtn interstitial when the ad manager exists, and
    // loads scene 1 (the main menu) at the end of this frame: the interstitial's countdown and
    // ad come over the menu from the persistent ad manager. The opening cut scene is not played
    // on this way, even on a first launch: the story stays for the player's first way home.
    void GoToHome();

    // Kept for the panel's older buttons; each does nothing.
    void requestInterstitial();
    void showInterstitialCallback();
    void requestRewardedVideo();
    void showNativeRect();
    void hideNativeRect();
    void destroyNativeRect();

    // The cross-promotion banner shown, the ad banner shown, and the frame-rate measurement
    // started when the analytics manager exists.
    void Start() override;

private:
    void ShowInterstitialAt(const char* operation, PlaceholderName placement);
    void ShowRewardedAt(const char* operation, PlaceholderName placement);
};

}  // namespace game
