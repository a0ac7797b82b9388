/*
 * Keeps one hero on view and derives the buttons from what the store says about that hero.
 * PlayerBtnClick sets the index that buying and selecting act on, then RefreshUI reads ownership
 * and choice to pick the buttons. Buying checks the price against the coins and either records the
 * purchase or opens the popup. The popup's video credits coins and returns to the showcases.
 */
#include "game/menus/PlayerBuyHandler.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SoundController.h"
#include "game/menus/UI_Controller.h"

namespace game {
namespace {

using engine::PlayerPrefs;

void UpdateMenuCash(engine::World& world) {
    if (UI_Controller* menu = UI_Controller::Instance(world)) menu->UpdateCashTxt();
}

}  // namespace

// Index 2 is owned when the entry for 3 holds 3. A missing entry reads as 0, which can't match
// because k is at least 1 for a valid index.
bool PlayerBuyHandler::IsOwned(int index) {
    const int k = index + 1;
    return PlayerPrefs::GetInt(PrefKey::BuyPlayer(k), 0) == k;
}

void PlayerBuyHandler::OnEnable() {
    counter = 0;
    // Written on every enable and before the refresh below, so the first hero already counts as
    // owned when the buttons are chosen.
    PlayerPrefs::SetInt(PrefKey::BuyPlayer(1), 1);
    // Back in step with the view: the hero on show is the one buy and select act on.
    if (started_) PlayerBtnClick(shown_);
}

void PlayerBuyHandler::Start() {
    started_ = true;
    // Start runs after the first OnEnable, so the stored choice sets the first view; later enables
    // reuse `shown_` instead.
    PlayerBtnClick(PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0));
}

void PlayerBuyHandler::Click() {
    if (SoundController* sound = SoundController::instance_(world())) sound->ButtonClickPlay();
}

// The pointer refers into `heroNames`, so it is good only while that list is unchanged. Callers
// must test for null.
const std::string* PlayerBuyHandler::HeroName(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= heroNames.size()) return nullptr;
    return &heroNames[static_cast<std::size_t>(index)];
}

void PlayerBuyHandler::PlayerBtnClick(int index) {
    const int count = characterCount();
    // This must come before the clamp below: with no heroes its upper bound would be -1, below the
    // lower bound, which std::clamp does not allow.
    if (count == 0) {
        engine::Log::Error("PlayerBuyHandler on " + gameObject().Path() + ": superHeroesList is empty; no character to show");
        return;
    }
    if (index < 0 || index >= count) {
        const int nearest = std::clamp(index, 0, count - 1);
        engine::Log::Error("PlayerBuyHandler on " + gameObject().Path() + ": character " + std::to_string(index) +
                           " is outside 0.." + std::to_string(count - 1) + "; showing character " +
                           std::to_string(nearest));
        index = nearest;
    }
    // `shown_` is the copy that survives the reset of `counter` in OnEnable.
    counter = shown_ = index;
    for (std::size_t i = 0; i < superHeroesList.size(); ++i) SetShown(superHeroesList[i], false);
    for (std::size_t i = 0; i < vehiclesList.size(); ++i) SetShown(vehiclesList[i], false);
    // The two lists may differ in length, so each is checked by itself; a hero without a vehicle
    // entry appears alone.
    const auto at = static_cast<std::size_t>(counter);
    if (at < superHeroesList.size()) SetShown(superHeroesList[at], true);
    if (at < vehiclesList.size()) SetShown(vehiclesList[at], true);
    RefreshUI();
}

void PlayerBuyHandler::RefreshUI() {
    const bool owned = IsOwned(counter);
    // A stored choice counts only if the hero is owned. With 4 heroes and a stored choice of 5,
    // hero 3 is on view but does not equal 5, so an owned hero 3 offers select, not start.
    const bool chosen = owned && PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0) == counter;
    SetShown(buyBtn, !owned);
    SetShown(selectBtn, owned && !chosen);
    SetShown(selectedBtn, chosen);
    SetShown(startBtn, chosen);
}

void PlayerBuyHandler::PlayerBuy() {
    const int balance = Constant::GetTotalStars();
    // Prices are a separate list, so a hero on view may have no entry; leaving here keeps coins
    // and ownership untouched.
    if (counter < 0 || static_cast<std::size_t>(counter) >= playerPrice.size()) {
        engine::Log::Error("PlayerBuyHandler on " + gameObject().Path() + ": no price for character " +
                           std::to_string(counter) + "; it cannot be bought");
        return;
    }
    const int price = playerPrice[static_cast<std::size_t>(counter)];
    // An exact balance is enough: 500 coins buy a hero priced 500 and leave 0.
    if (balance < price) {
        NoEnoughCash();
        return;
    }
    const int k = counter + 1;
    PlayerPrefs::SetInt(PrefKey::BuyPlayer(k), k);
    // Buying does not choose the hero: select appears, and start waits until SelectedPlayer stores
    // the choice.
    SetShown(buyBtn, false);
    SetShown(selectBtn, true);
    PlayerPrefs::SetInt(PrefKey::TotalStars, balance - price);
    // The menu is refreshed after the new balance is stored.
    UpdateMenuCash(world());
    if (const std::string* name = HeroName(counter); name && counter > 0) LogEvent(world(), *name + "_Buy");
}

void PlayerBuyHandler::SelectedPlayer() {
    Click();
    // Stored before RefreshUI, which compares this entry with `counter` to show the chosen mark
    // and start.
    PlayerPrefs::SetInt(PrefKey::SelectedPlayer, counter);
    SetShown(startBtn, true);
    RefreshUI();
}

// The showcases are hidden along with opening the popup; NoEnoughCash_Off must undo all three
// settings.
void PlayerBuyHandler::NoEnoughCash() {
    SetShown(notSufficientCash, true);
    SetShown(superHeroList, false);
    SetShown(vehicles, false);
}

void PlayerBuyHandler::NoEnoughCash_Off() {
    Click();
    SetShown(superHeroList, true);
    SetShown(vehicles, true);
    SetShown(notSufficientCash, false);
}

void PlayerBuyHandler::WatchVideoToEarnCoins() {
    // The coins are credited even when the screen is gone by the time the video ends.
    engine::World* w = &world();
    // Looked up again when the video ends; if the screen is gone, only closing the popup is
    // skipped.
    const engine::Handle<PlayerBuyHandler> self = engine::HandleOf(this);
    ShowRewardedVideo(*w, "MainMenuRewarded", [w, self](const std::string& adState, const std::string&) {
        if (adState != kRewardedVideoComplete) return;
        Constant::SetTotalStars(kVideoCoins);
        UpdateMenuCash(*w);
        LogEvent(*w, "watch_video_EarnCoins");
        if (PlayerBuyHandler* handler = self.Get()) handler->NoEnoughCash_Off();
    });
}

}  // namespace game
