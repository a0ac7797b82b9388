// The character selection: puts one of the heroes of the content (with its vehicle) on view, buys the one
// on view with coins ("TotalStars"), chooses it ("SelectedPlayer"), and when the coins fall
// short opens a popup that offers a rewarded video worth 500 coins. Character k - 1 is owned
// exactly when "BuyPlayer_" + k holds k; character 0 always is.
//
// A stored choice outside the heroes is shown as the nearest hero (logged) and left in the store.
// When the component is enabled again after its start, `counter` is reset to 0 and then set back
// to the hero on view, so buy and select always act on the hero the player sees.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class PlayerBuyHandler : public engine::Component {
public:
    static constexpr int kVideoCoins = 500;

    engine::Handle<engine::GameObject> buyBtn;
    engine::Handle<engine::GameObject> selectBtn;
    engine::Handle<engine::GameObject> selectedBtn;
    engine::Handle<engine::GameObject> startBtn;
    engine::Handle<engine::GameObject> notSufficientCash;
    // One model per character index, and its vehicle.
    std::vector<engine::Handle<engine::GameObject>> superHeroesList;
    std::vector<engine::Handle<engine::GameObject>> vehiclesList;
    // The heroes' names in analytics events, by index ("Black_Spider", …), set with the scene
    // from the content: buying hero 1.. sends name + "_Buy" (hero 0 is never bought), and the
    // menu sends name + "_Selected" for the chosen hero on the way to the level screen.
    std::vector<std::string> heroNames;
    // The heroes on the carousel: the length of superHeroesList.
    int characterCount() const { return static_cast<int>(superHeroesList.size()); }
    // heroNames[index], or nothing outside it.
    const std::string* HeroName(int index) const;
    // Coin price per index; a missing price is logged and the hero cannot be bought.
    std::vector<int> playerPrice;
    // Index of the character on view.
    int counter = 0;
    // The two showcases holding the models; hidden while a popup covers the panel.
    engine::Handle<engine::GameObject> superHeroList;
    engine::Handle<engine::GameObject> vehicles;

    // Puts character `index` on view (outside 0..characterCount()-1: the nearest one, logged).
    void PlayerBtnClick(int index);
    // Shows buy, select or the chosen mark with start for the character on view.
    void RefreshUI();
    void PlayerBuy();
    void SelectedPlayer();
    void NoEnoughCash();
    void NoEnoughCash_Off();
    // Offers a rewarded video; a fully watched one credits 500 coins and closes the popup.
    void WatchVideoToEarnCoins();

    // True when character `index` is owned.
    static bool IsOwned(int index);

    void OnEnable() override;
    void Start() override;

private:
    void Click();
    int shown_ = 0;
    bool started_ = false;
};

}  // namespace game
