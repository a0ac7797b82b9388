/*
 * Button handlers switch panels by showing one object and hiding another; larger changes go
 * through a coroutine that shows the loading overlay, waits Delay() and then finishes the swap. No
 * field records which panel is open, so a handler has to hide the panel it leaves. The ways back
 * to the main menu end in MainMenuPanel, whose routine restores the main panel and the showcases.
 * Coin changes go through Constant first and then UpdateCashTxt, which reads the balance back into
 * the labels.
 */
#include "game/menus/UI_Controller.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SceneNames.h"
#include "game/gameplay/SoundController.h"
#include "game/menus/PlayerBuyHandler.h"
#include "game/session/SingleInstance.h"

namespace game {

// An empty or outdated handle is passed over, so a scene that lacks a panel still runs the
// handlers.
void SetShown(const engine::Handle<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* o = panel.Get()) o->SetActive(shown);
}

UI_Controller* UI_Controller::instance(engine::World& world) { return SingleInstance<UI_Controller>::Registered(world); }
UI_Controller* UI_Controller::Instance(engine::World& world) { return SingleInstance<UI_Controller>::Instance(world); }

void UI_Controller::Awake() {
    SingleInstance<UI_Controller>::Register(*this);
    // NaN fails every comparison, so `< 0` alone would let it through. With -2, infinity or NaN
    // the field becomes 0, which gives the pauses started after this a usable length.
    if (!std::isfinite(loadingDelay) || loadingDelay < 0) {
        engine::Log::Error("UI_Controller on " + gameObject().Path() + ": loadingDelay " + std::to_string(loadingDelay) +
                           " is not a delay; 0 s instead");
        loadingDelay = 0;
    }
}

void UI_Controller::OnEnable() {
    if (engine::Text* label = totalRewardTxt.Get()) label->text = std::to_string(Constant::GetTotalStars());
}

void UI_Controller::Start() {
    // Replaces whatever handle was wired. With none found the handle is empty, and Click and the
    // music steps below do nothing.
    soundController = engine::HandleOf(world().FindObjectOfType<SoundController>());
    if (SoundController* sound = soundController.Get()) {
        sound->StopMusicPlay();
        sound->MenuMusicPlay();
    }
    ShowBanner(world());
    // The first opening uses the same routine as a return to the menu, so it too begins with the
    // loading overlay.
    StartCoroutine(MainMainScreenDelay());
}

void UI_Controller::Click() {
    if (SoundController* sound = soundController.Get()) sound->ButtonClickPlay();
}

double UI_Controller::Delay() const { return loadingDelay; }

// The main panel stays up here; a prompt that calls this has to finish through MainMenuPanel,
// whose routine shows both lists again.
void UI_Controller::HideShowcases() {
    if (PlayerBuyHandler* handler = playerBuyHandler.Get()) {
        SetShown(handler->superHeroList, false);
        SetShown(handler->vehicles, false);
    }
}

// Handles are resolved after the wait, so an object freed during the pause is skipped. The handler
// is enabled before its lists are shown, and the overlay goes last.
engine::Routine UI_Controller::MainMainScreenDelay() {
    SetShown(loadingPanel, true);
    co_await engine::WaitForSeconds(Delay());
    if (PlayerBuyHandler* handler = playerBuyHandler.Get()) {
        handler->SetEnabled(true);
        SetShown(handler->superHeroList, true);
        SetShown(handler->vehicles, true);
    }
    SetShown(mainMenuPanel, true);
    SetShown(loadingPanel, false);
}

engine::Routine UI_Controller::playerSelection_Panel_Delay() {
    SetShown(loadingPanel, true);
    co_await engine::WaitForSeconds(Delay());
    LogEvent(world(), "MainMenu_playBtn_clk");
    SetShown(playerSelectionPanel, true);
    SetShown(mainMenuPanel, false);
    SetShown(loadingPanel, false);
}

// Unlike the other two selection routines, this one hides the panel being left before the pause,
// not after it.
engine::Routine UI_Controller::LevelSelection_PanelDelay() {
    SetShown(loadingPanel, true);
    SetShown(playerSelectionPanel, false);
    co_await engine::WaitForSeconds(Delay());
    LogEvent(world(), "Play_Btn_clk");
    // A missing key counts as index 0. The hero event is sent only when HeroName returns a name:
    // "Max" would give "Max_Selected"; no handler or a null name leaves the event out.
    const int selected = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
    if (const PlayerBuyHandler* heroes = playerBuyHandler.Get())
        if (const std::string* name = heroes->HeroName(selected)) LogEvent(world(), *name + "_Selected");
    SetShown(levelSelection_Panel, true);
    SetShown(loadingPanel, false);
}

engine::Routine UI_Controller::LevelSelection_Panel_Off_Delay() {
    SetShown(loadingPanel, true);
    co_await engine::WaitForSeconds(Delay());
    SetShown(levelSelection_Panel, false);
    SetShown(playerSelectionPanel, true);
    SetShown(loadingPanel, false);
}

engine::Routine UI_Controller::LoadGamePlay() {
    // Runs on the caller's component, so this controller may be gone when the pause ends: after
    // the wait only the world is used.
    engine::World& w = world();
    SetShown(loadingPanel, true);
    co_await engine::WaitForSeconds(Delay());
    w.UnloadUnusedAssets();
    w.LoadScene(kSceneNameLoading);
}

// A caller hides its own panel first, because the routine only brings the main panel back. With
// loadingDelay 1 the panel returns after one second of game time.
void UI_Controller::MainMenuPanel() {
    Click();
    StartCoroutine(MainMainScreenDelay());
}

void UI_Controller::MainMenuPanel_Off() { SetShown(mainMenuPanel, false); }

void UI_Controller::playerSelection_Panel() {
    Click();
    StartCoroutine(playerSelection_Panel_Delay());
}

void UI_Controller::playerSelection_Panel_Off() {
    Click();
    SetShown(playerSelectionPanel, false);
    MainMenuPanel();
}

void UI_Controller::LevelSelection_Panel() {
    Click();
    StartCoroutine(LevelSelection_PanelDelay());
}

void UI_Controller::LevelSelection_Panel_Off() {
    Click();
    StartCoroutine(LevelSelection_Panel_Off_Delay());
}

// This switch happens at once, without the overlay. The string passed on for the interstitial is
// the text form of PlaceholderName::Settings.
void UI_Controller::Setting_Panel() {
    Click();
    SetShown(settingPanel, true);
    SetShown(mainMenuPanel, false);
    ShowInterstitial(world(), "Settings");
    LogEvent(world(), "Setting_btn_clk");
}

void UI_Controller::Setting_Panel_Off() {
    Click();
    SetShown(settingPanel, false);
    MainMenuPanel();
}

void UI_Controller::ShopBtnClick() {
    Click();
    SetShown(shopPanel, true);
    SetShown(mainMenuPanel, false);
    LogEvent(world(), "Shop_btn_clk");
}

void UI_Controller::ShopPanelBackBtn() {
    Click();
    SetShown(shopPanel, false);
    MainMenuPanel();
}

void UI_Controller::DailyBonusBtnClick() {
    Click();
    SetShown(dailyBonus, true);
    SetShown(mainMenuPanel, false);
    LogEvent(world(), "Daily_Bonus_btn_clk");
}

void UI_Controller::DailyBonusBackBtn() {
    Click();
    SetShown(dailyBonus, false);
    MainMenuPanel();
}

void UI_Controller::Exit_Panel() {
    Click();
    SetShown(exit_Panel, true);
    SetShown(mainMenuPanel, false);
}

void UI_Controller::Exit_Panel_Off() {
    Click();
    SetShown(exit_Panel, false);
    MainMenuPanel();
}

void UI_Controller::GameQuit() {
    Click();
    LogEvent(world(), "OnApplicationQuit");
    world().application().Quit();
}

void UI_Controller::RateUsPAnel() {
    SetShown(rateUsPanel, true);
    SetShown(mainMenuPanel, false);
}

void UI_Controller::RateUsPAnel_Off() {
    SetShown(rateUsPanel, false);
    MainMenuPanel();
}

void UI_Controller::GoTorateUS() {
    // The path begins with a slash, so storeWebAddress must not end in one; the application's own
    // identifier picks the page.
    world().application().OpenURL(storeWebAddress + "/store/apps/details?id=" + world().application().identifier);
    SetShown(rateUsPanel, false);
    MainMenuPanel();
}

void UI_Controller::MoreGAmePanel() {
    SetShown(moreGamePanel, true);
    HideShowcases();
}

void UI_Controller::MoreGAmePanel_Off() {
    SetShown(moreGamePanel, false);
    MainMenuPanel();
}

void UI_Controller::MoreGamesYes() {
    SetShown(moreGamePanel, false);
    world().application().OpenURL(storeWebAddress + "/store/apps/developer?id=" + developerAccount);
    MainMenuPanel();
}

void UI_Controller::moreAppsButtonAction() {
    world().application().OpenURL(moreGamesLink);
    LogEvent(world(), "MoreGames_btn_clk");
}

void UI_Controller::ClickedIndex(int) { SetShown(gamesPanel, true); }

void UI_Controller::gameDownloadPanel_On() { SetShown(gamesPanel, true); }

void UI_Controller::gameDownloadPanel_Off() { SetShown(gamesPanel, false); }

void UI_Controller::Check(int a) {
    // Checked while still signed: -1 cast to size_t would become a huge index. With four entries 3
    // passes and 4 returns.
    if (a < 0 || a >= static_cast<int>(otherGames.size())) return;
    world().application().OpenURL(otherGames[static_cast<std::size_t>(a)]);
}

void UI_Controller::PrivacyPolicy() {
    SetShown(privacypanel, true);
    HideShowcases();
}

void UI_Controller::PrivacyPolicyYes() {
    world().application().OpenURL(privacyLink);
    SetShown(privacypanel, false);
    MainMenuPanel();
    LogEvent(world(), "Privacy_btn_clk");
}

void UI_Controller::PrivacyPolicyNo() {
    SetShown(privacypanel, false);
    MainMenuPanel();
}

void UI_Controller::WatchAdsPanel() { SetShown(watchAdsPanel, true); }

void UI_Controller::WatchAdsPanel_Off() { SetShown(watchAdsPanel, false); }

void UI_Controller::RewardOnAdWatch() {
    // The coins are credited even when the menu is gone by the time the video ends.
    engine::World* w = &world();
    const engine::Handle<UI_Controller> self = engine::HandleOf(this);
    // Copied when the video is offered, so a later change of rewardedCoins does not alter this
    // reward.
    const int coins = rewardedCoins;
    ShowRewardedVideo(*w, "MainMenuRewarded", [w, self, coins](const std::string& adState, const std::string&) {
        // Any other state ends here: no coins, no label update and no event.
        if (adState != kRewardedVideoComplete) return;
        // Comes before UpdateCashTxt, which reads the balance back; the reverse order would show
        // the old amount.
        Constant::SetTotalStars(coins);
        if (UI_Controller* menu = self.Get()) menu->UpdateCashTxt();
        LogEvent(*w, "watch_video_EarnCoins");
    });
}

void UI_Controller::reward() {
    Constant::SetTotalStars(rewardedCoins);
    UpdateCashTxt();
}

void UI_Controller::TestCoinsAdd() {
    Constant::SetTotalStars(1000);
    UpdateCashTxt();
}

void UI_Controller::UpdateCashTxt() {
    // Formatted once so that both labels carry the same figure.
    const std::string balance = std::to_string(Constant::GetTotalStars());
    if (engine::Text* label = totalRewardTxt.Get()) label->text = balance;
    if (engine::Text* label = dailyRewardTxt.Get()) label->text = balance;
}

void UI_Controller::ClickedWeapon(int a) {
    Click();
    engine::Log::Info(std::to_string(a));
    SetShown(levelSelection_Panel, false);
}

}  // namespace game
