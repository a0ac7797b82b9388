// Whether the loaded game content can be played through: each level's rescue can be flown and
// driven in the town, and the town itself is sound. The content loader runs CheckCompletable
// on every load (ContentLoadOptions); tests and the content benchmark call the parts directly.
#pragma once

#include "game/gameplay/LevelContent.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

// Completability. A level is completable when
//   - its hero start and pick-up are in the town's bounds and below maxFlightHeight, outside
//     every building and water volume (the hero can fly from one to the other);
//   - its vehicle start is on a road, and its drop point on or beside a road (within
//     kRoadReach of the carriageway) that the road graph connects to the vehicle start;
//   - its drop point lies at its drop site, outside every building and water volume.
// The town is sound when its respawn points are outside buildings and water, no building
// stands on a road, the roads meet without steps and climb no steeper than a car can (see
// RoadSegment), and every water volume touches the road network at ground level (a car can
// drive off the carriageway into it, within kRoadReach) and is open to the sky for the hero.
inline constexpr float kRoadReach = 8.0f;
// A level's enemies (when it has them) stand in the open on the ground, out of sight of the
// hero start, and all of them punching at once leave the hero kMinSurvivalSeconds to get past.
inline constexpr float kMinSurvivalSeconds = 20.0f;
// CheckCompletable also runs CheckCutSceneShots (CutSceneShots.h) over every usable level: each
// cut scene's first and last shot sees its figures.
// Each problem is one line naming the file, level and field, like the load errors.
std::vector<std::string> CheckTown(const TownData& town);
std::vector<std::string> CheckLevelCompletable(const TownData& town, const LevelData& level);
std::vector<std::string> CheckCompletable(const GameContent& content);

// Shortest drive in metres along the roads from one point to another (each entering the road
// graph at its nearest segment); nullopt when no road connects them.
std::optional<float> RoadDistance(const TownData& town, engine::Vec3 from, engine::Vec3 to);
// Seconds a player needs for the level's rescue at the given speeds: the straight flight to the
// pick-up, the 2 s vehicle switch, and the drive along the roads to the drop point.
std::optional<float> EstimateRescueSeconds(const TownData& town, const LevelData& level, float flySpeed,
                                           float driveSpeed);

}  // namespace game
