// The main menu's settings popup and daily-bonus panel get their components here, once the rest
// of the menu is built: the panels, their buttons and labels are already in the scene (named as
// in assets/scenes/MainMenu.json and laid out as MenuPopups.h describes: settingPanel with
// SoundBtnClick, MusicBtnClick, SetQualityButton(0..2), CloseBtnClick and their looks;
// dailyBonus with ClaimDailyReward and dailyRewardTxt).
//
// The daily bonus also gets its calendar display (DailyBonusCalendar): for each prize day i
// (0-based) the tile's tick `dailyTileTick[i]`, highlight `dailyTileToday[i]` and day label
// `dailyTileDay[i]`, generated
// from the menu's "dailyTiles" element (LevelButtons.h), the line `dailyNextPrizeTxt`, the
// claim button's face and its label `ClaimDailyRewardLabel`, and the coin label
// `dailyRewardTxt`, which it fills as the panel opens.
//
// In the menu, the popup's close button also goes back to the main menu (the menu controller's
// MainMenuPanel: its loading pause, then the main menu), since opening the settings hid it; a
// claimed daily prize redraws both coin labels through the controller's UpdateCashTxt.
#pragma once

#include <filesystem>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"
#include "game/scenes/UiBuilder.h"
#include "platform/daily_rewards/DailyPrizes.h"

namespace game {

class UI_Controller;

// What the menu builder hands over: the world, the builder that made the screens (Find by
// name), the menu controller, the settings, the assets folder, the menu's document (null
// when it could not be read) and the daily prizes the menu was built with (null: read from
// the assets folder's daily_rewards.json).
struct MainMenuUi {
    engine::World& world;
    UiBuilder& ui;
    UI_Controller& controller;
    const AppSettings& settings;
    const std::filesystem::path& contentDir;
    const nlohmann::json* document = nullptr;
    const std::vector<platform::daily_rewards::DailyPrize>* dailyPrizes = nullptr;
};

// Adds the settings popup's and the daily bonus's components and wires their buttons.
void AttachMainMenuPopups(const MainMenuUi& menu);

}  // namespace game
