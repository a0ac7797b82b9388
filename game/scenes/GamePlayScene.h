// The builder of the game scene ("GamePlay"): the town from assets/gameplay/ (static colliders
// for the ground, the roads and the buildings, "Liquid" water triggers, "GreenCP" landing
// markers, respawn points, props), the run's sound controller (made once, it persists), the
// in-level screens on the UI root "UI" from assets/scenes/GamePlay.json, the hero rig with the
// heroes, their vehicles and the ambulance, the level roots with their pick-up
// and drop points and cut scenes, and the level controller and catalogue wired to all of it.
//
//   scenes/GamePlay.json  {"ui": <element, see UiBuilder.h>}
//
// The level built is LevelController::SelectedLevel (see GameController_). Every visible object
// gets a MeshRenderer per part of its content's render description.
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

// Physics layers the builder names in the world's physics system.
inline constexpr int kLayerLiquidIndex = 8;
inline constexpr int kLayerGreenCPIndex = 9;

void BuildGamePlay(engine::World& world, const AppSettings& settings, const std::filesystem::path& contentDir);

}  // namespace game
