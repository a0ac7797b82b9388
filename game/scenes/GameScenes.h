// Registers every scene of the game with a world: one builder per scene creates its objects,
// adds their components and wires their fields from the content in assets/ (one document per
// scene under scenes/, read through UiBuilder when the scene loads).
//
//   scenes/Splash.json   {"splashSeconds": 5, "ui": <element, see UiBuilder.h>,
//                         "pluginHost": {"analyticsTimeoutSeconds": 10}}   (1..60; the
//                         configuration download's time-out)
// The splash also builds the persistent plugin host (PluginHost.h) unless one from an earlier
// visit lives.
//   scenes/MainMenu.json see MainMenuScene.h
//   scenes/GamePlay.json see GamePlayScene.h
//   scenes/Loading.json  see LoadingScene.h (the loading screen, registered by name only)
//   scenes/OpeningCutScene.json see OpeningCutScene.h (the opening cut scene, by name only)
//   scenes/Ending.json   see EndingScene.h (the ending after the last level, by name only)
//   scenes/PluginsDemo.json see PluginsDemoScene.h (the plugin test panel, by name only)
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

// `contentDir` is the assets folder. Content that is missing or bad is logged when its scene
// loads, and the scene is built without it (see UiBuilder.h for each fallback).
void RegisterGameScenes(engine::World& world, const AppSettings& settings,
                        const std::filesystem::path& contentDir);

}  // namespace game
