// Builds the main-menu scene (scene 1): the menu's screens from assets/scenes/MainMenu.json, the
// menu controller and the level and character selections wired to them, the character and
// vehicle showcases drawn from assets/gameplay (heroes.json, vehicles.json) on their stage, and the menu's
// decorations (posing hero, growing close buttons, new-game icon).
//
//   scenes/MainMenu.json {
//     "loadingDelay": 1,              // seconds of every loading pause (0..60)
//     "closeButtonScaleSpeed": 25,    // grow-in speed of the popups' close buttons (0..1000)
//     "animationDelay": 3,            // seconds between the menu hero's poses (0..60)
//     "newGames": ["com.…", …],       // package identifier per new-game icon NewGameButtons[i]
//     "heroShowcase": [x, y, z], "vehicleShowcase": [x, y, z],  // where the models stand
//     "heroShowcaseTurn": [x, y, z], "vehicleShowcaseTurn": [x, y, z],  // their turn, Euler degrees
//     "showcaseCamera": [x, y, z], "showcaseCameraTurn": [x, y, z],  // the menu's camera (optional)
//     "showcaseStage": [             // what the showcases stand on (optional): pieces, each
//       {"name": "street", "position": [x, y, z], "rotation": [x, y, z],  // both 0 when left out
//        "render": {…}}, …],         // as in the game's content (game/gameplay/LevelContent.h)
//     "qualitySprites": ["ui/….png", "ui/….png"],  // the settings' chosen / other quality look
//     "ui": <element, see UiBuilder.h>  // the root canvas with every panel
//   }
//
// Buttons call the operation they are named after (README "Scenario scripts"); those of the
// settings popup and the daily bonus are attached by AttachMainMenuPopups (MainMenuPopups.h).
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

void BuildMainMenu(engine::World& world, const AppSettings& settings, const std::filesystem::path& contentDir);

}  // namespace game
