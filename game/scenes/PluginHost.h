// Builds the persistent plugin host of a launch: OrinAllPluginsDonotDestroy (server choice from
// the settings' domain) with the analytics manager, the play-time counter and the ad manager on
// children named after their types, and the cross-promotion client and displays. The splash
// builds it; so does the plugin test panel when it is the first scene of a run.
//
//   scenes/Splash.json {"pluginHost": {"analyticsTimeoutSeconds": 10}}   (1..60; the
//                       configuration download's time-out)
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"
#include "game/scenes/UiBuilder.h"

namespace game {

// Does nothing when a host from an earlier scene lives. `splashContent` is the splash's
// document (null when it could not be read: the defaults apply); `ui` reports its bad values.
void BuildPluginHost(engine::World& world, const AppSettings& settings, const std::filesystem::path& contentDir,
                     const nlohmann::json* splashContent, UiBuilder& ui);

}  // namespace game
