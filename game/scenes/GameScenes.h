// Registers every scene of the game with a world: one builder per scene creates its objects,
// adds their components and wires their fields from the content in assets/.
#pragma once

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

void RegisterGameScenes(engine::World& world, const AppSettings& settings);

}  // namespace game
