// The run's frame-rate line: one object named kFrameRateLabelName carrying FPS_Test_, kept
// across scene loads and hidden unless asked for, by the settings' "showFrameRate" at the
// launch or by the developer overlay's "Frame rate" section.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

inline constexpr const char* kFrameRateLabelName = "FPS_Test_";

// The line's object: found (shown or hidden), or made hidden and kept across scene loads.
engine::GameObject& FrameRateLabel(engine::World& world);
// Makes the object when there is none yet, shown as `shownAtFirst`; an existing one keeps its
// state (the developer's choice survives the scene loads).
void PlaceFrameRateLabel(engine::World& world, bool shownAtFirst);
void ShowFrameRateLabel(engine::World& world, bool shown);
bool FrameRateLabelShown(engine::World& world);

}  // namespace game
