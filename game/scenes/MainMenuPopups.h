// The main menu's settings popup and daily-bonus panel get their components here, once the rest
// of the menu is built: the panels, their buttons and labels are already in the scene (named as
// in assets/scenes/MainMenu.json: settingPanel with SoundBtnClick, MusicBtnClick,
// SetQualityButton(0..2), CloseBtnClick; dailyBonus with ClaimDailyReward and dailyRewardTxt).
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"
#include "game/scenes/UiBuilder.h"

namespace game {

class UI_Controller;

// What the menu builder hands over: the world, the builder that made the screens (Find by
// name), the menu controller, the settings and the assets folder.
struct MainMenuUi {
    engine::World& world;
    UiBuilder& ui;
    UI_Controller& controller;
    const AppSettings& settings;
    const std::filesystem::path& contentDir;
};

// Adds the settings popup's and the daily bonus's components and wires their buttons.
void AttachMainMenuPopups(const MainMenuUi& menu);

}  // namespace game
