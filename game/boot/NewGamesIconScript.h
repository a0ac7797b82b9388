// The menu's corner icon for the maker's new games: shows one promoted game's icon button at a
// time, moving on to the next every 9 s of game time, except that the first game's icon stays
// 15 s on every round after the first. Tapping an icon opens a popup offering that game; its
// "now" button opens the game's page in the platform's store app.
//
// The games (one icon button each, whose click calls OpenNewGameMarket with the game's package
// identifier) come with the scene, which shows entry 0 and hides the others.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class NewGamesIconScript : public engine::Component {
public:
    // Seconds an icon stays: the first game's on every round after the first, and every other.
    static constexpr double kFirstIconSeconds = 15;
    static constexpr double kIconSeconds = 9;
    // The store app's address of a game, followed by its package identifier.
    static constexpr const char* kMarketAddress = "market://details?id=";

    // One icon button per promoted game. An empty list is logged and nothing rotates; a missing
    // entry is skipped (it has nothing to hide or show) and keeps its turn.
    std::vector<engine::Handle<engine::GameObject>> NewGameButtons;
    // Index of the icon on show.
    int NewGameIconIndex = 0;
    // The popup that offers to download the chosen game.
    engine::Handle<engine::GameObject> newGamePopupPannel;
    // Package identifier of the game whose popup is open.
    std::string packageName;

    // From an icon button: opens the popup for the game with that package identifier.
    void OpenNewGameMarket(const std::string& packageName);
    // Popup button: closes the popup.
    void downloadLater();
    // Popup button: closes the popup and opens the game's store page. With no game chosen
    // (an empty package identifier) it is logged and nothing is opened.
    void downloadNow();

    // Shows the next icon and schedules the change after it.
    void ChangeNewGameIcons();

    void Start() override;

private:
    void SetIconShown(int index, bool shown);
};

}  // namespace game
