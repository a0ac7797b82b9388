// The game scene's camera framing as content: the "cameras" object of GamePlay.json sets the
// hero's orbit camera and the vehicle camera (the meaning of each value is in OrbitCamera.h and
// VehicleCamera.h; distances in metres, angles in degrees, sharpness in 1 / s):
//
//   "cameras": {
//     "onFoot":  {"distance", "pivotHeight", "pitch", "verticalFovDegrees",
//                 "minHorizontalFovDegrees" (flying too), "lookAheadTime", "maxLookAhead",
//                 "lookAheadSharpness", "followSharpness"},
//     "flying":  {"distance", "pivotHeight", "verticalFovDegrees", "maxLookAhead",
//                 "framingSharpness"},
//     "vehicle": {"distance", "height", "lookAtHeight", "lookAhead", "fastLookAhead",
//                 "verticalFovDegrees", "fastVerticalFovDegrees", "minHorizontalFovDegrees",
//                 "fastSpeed", "speedSharpness", "positionSharpness", "rotationSharpness"}
//   }
//
// Every group and key may be left out: what is left out keeps the camera's own value. A value
// that is not a number within its range, or a group that is not an object, is one error line
// (through the UiBuilder, naming where it sits) and keeps the camera's own value.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/scenes/UiBuilder.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/vehicle/VehicleCamera.h"

namespace game {

// Applies `cameras` (the object under "cameras") to the two cameras.
void ApplyCameraTuning(UiBuilder& reader, const nlohmann::json& cameras, platform::locomotion::OrbitCamera& orbit,
                       platform::vehicle::VehicleCamera& vehicle);

}  // namespace game
