// The game scene's ambient life (game/gameplay/AmbientLife.h): one object "ambientLife" with the
// town's cars and people read from ambient.json, kept out of level `levelNumber`'s pick-up and
// drop zones, with a crowd for each on a child ("ambientCars", "ambientPeople"), and the traffic
// lights its cars obey on another ("trafficSignals", TrafficSignals.h).
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/gameplay/AmbientLife.h"
#include "game/gameplay/LevelContent.h"

namespace game {

// ambient.json's data in `gameplayDir`, the people walking at the drawn pavement's height
// (towndecor.json's streets.pavementHeight): one number for both.
AmbientData LoadTownAmbientData(const std::filesystem::path& gameplayDir);

AmbientLife& BuildAmbientLife(engine::World& world, const GameContent& content, const std::filesystem::path& gameplayDir,
                              int levelNumber);

}  // namespace game
