// What a level's cut-scene camera sees: the check that each cut scene's first and last shot
// frames its figures (the actor, and the vehicle where the cut scene shows one) with nothing of
// the town in between, and where the cut scene parks its vehicle. CheckCompletable runs the
// check; the game scene's builder parks the vehicle with ParkedCutSceneVehicle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/gameplay/LevelContent.h"

namespace game {

// The view the check assumes: the window's camera (60 degrees high) on a 16:9 screen.
inline constexpr float kShotVerticalFovDegrees = 60.0f;
inline constexpr float kShotAspect = 16.0f / 9.0f;

// Where a cut scene that shows "vehicle" parks it: `kParkedBehindActor` metres behind where
// its actor track sets out, facing the way the actor goes (at the drop point when the actor
// does not move).
inline constexpr float kParkedBehindActor = 3.5f;
Pose ParkedCutSceneVehicle(const LevelData& level, const CutSceneData& data);

// One line per shot (the camera track's first and last key of each cut scene) that does not
// see a figure shown at that moment: the figure outside the view, behind the camera, or a
// building or prop standing between the camera and the figure's middle. Lines read
// `Content levels.json: level N: firstCutScene.camera.keys[K]: ...`.
std::vector<std::string> CheckCutSceneShots(const TownData& town, const LevelData& level);

}  // namespace game
