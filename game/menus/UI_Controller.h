// The main menu's one controller: switches between the menu's panels (main menu, character and
// level selection, settings, shop, daily bonus, exit, rate-us, more games, other games, the
// watch-a-video offer, privacy), shows the loading overlay for `loadingDelay` seconds of game
// time on every large change, keeps the two coin labels up to date, grants the coins of the
// menu's rewarded video, opens the store and web links, quits, and finally loads the game scene.
//
// Buttons call the public operations; the level and character selections reach the menu through
// `instance`. Sound, ad and analytics calls are skipped when their service is missing.
//
// Every return to the main menu (MainMainScreenDelay) also shows the character and vehicle
// showcases again, which the more-games and privacy prompts hide.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/UI.h"

namespace game {

class PlayerBuyHandler;
class SoundController;

class UI_Controller : public engine::Component {
public:
    // The live menu controller of `world`: set when one wakes and none is registered or the
    // registered one is gone (SingleInstance::Register); null before.
    static UI_Controller* instance(engine::World& world);
    // `instance` while it lives, else the first controller in the loaded scenes, else null.
    static UI_Controller* Instance(engine::World& world);

    engine::Handle<engine::GameObject> mainMenuPanel;
    engine::Handle<engine::GameObject> loadingPanel;
    engine::Handle<engine::GameObject> playerSelectionPanel;
    engine::Handle<engine::GameObject> levelSelection_Panel;
    engine::Handle<engine::GameObject> settingPanel;
    engine::Handle<engine::GameObject> shopPanel;
    engine::Handle<engine::GameObject> dailyBonus;
    engine::Handle<engine::GameObject> exit_Panel;
    engine::Handle<engine::GameObject> rateUsPanel;
    engine::Handle<engine::GameObject> moreGamePanel;
    engine::Handle<engine::GameObject> gamesPanel;
    engine::Handle<engine::GameObject> watchAdsPanel;
    engine::Handle<engine::GameObject> privacypanel;
    std::string moreGamesLink;
    std::string privacyLink;
    // The store's web address, the maker's account there and four other games' store pages
    // (per-app settings).
    std::string storeWebAddress;
    std::string developerAccount;
    std::array<std::string, 4> otherGames;
    engine::Handle<engine::Text> totalRewardTxt;
    engine::Handle<engine::Text> dailyRewardTxt;
    engine::Handle<PlayerBuyHandler> playerBuyHandler;
    // Seconds of game time of every loading pause. Negative or not finite: logged, 0 used.
    float loadingDelay = 1;
    // Found when the scene starts; may stay empty.
    engine::Handle<SoundController> soundController;
    int rewardedCoins = 500;

    void MainMenuPanel();
    void MainMenuPanel_Off();
    void playerSelection_Panel();
    void playerSelection_Panel_Off();
    void LevelSelection_Panel();
    void LevelSelection_Panel_Off();
    // The routine that, after the loading pause, loads the loading screen (scene "Loading"),
    // which loads the game scene; the caller starts it.
    engine::Routine LoadGamePlay();
    void Setting_Panel();
    void Setting_Panel_Off();
    void ShopBtnClick();
    void ShopPanelBackBtn();
    void DailyBonusBtnClick();
    void DailyBonusBackBtn();
    void Exit_Panel();
    void Exit_Panel_Off();
    void GameQuit();
    void RateUsPAnel();
    void RateUsPAnel_Off();
    void GoTorateUS();
    void MoreGAmePanel();
    void MoreGAmePanel_Off();
    void MoreGamesYes();
    void moreAppsButtonAction();
    void ClickedIndex(int index);
    void gameDownloadPanel_On();
    void gameDownloadPanel_Off();
    // Opens the store page of other game a (0..3); any other value does nothing.
    void Check(int a);
    void PrivacyPolicy();
    void PrivacyPolicyYes();
    void PrivacyPolicyNo();
    void WatchAdsPanel();
    void WatchAdsPanel_Off();
    // Offers the menu's rewarded video; a fully watched one credits `rewardedCoins`.
    void RewardOnAdWatch();
    void reward();
    void TestCoinsAdd();
    // Writes the coin balance into totalRewardTxt and dailyRewardTxt.
    void UpdateCashTxt();
    void ClickedWeapon(int a);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void Click();
    double Delay() const;
    void HideShowcases();
    engine::Routine MainMainScreenDelay();
    engine::Routine playerSelection_Panel_Delay();
    engine::Routine LevelSelection_PanelDelay();
    engine::Routine LevelSelection_Panel_Off_Delay();
};

// Shows or hides the object behind `panel` when it still exists.
void SetShown(const engine::Handle<engine::GameObject>& panel, bool shown);

}  // namespace game
