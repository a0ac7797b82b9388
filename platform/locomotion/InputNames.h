// The virtual-input names the hero's controls write and the third-person controller and the
// orbit camera read (see VirtualInput). Axes run -1..1; buttons are held or not.
#pragma once

namespace platform::locomotion {

// Stick: x across the camera's view (right positive), y along it (forward positive).
inline constexpr const char* kHorizontalAxis = "Horizontal";
inline constexpr const char* kVerticalAxis = "Vertical";
// Orbit pad: x turns the camera about the hero (positive to the right), y raises it over the
// hero (positive: higher, looking further down).
inline constexpr const char* kAnalogXAxis = "Analog X";
inline constexpr const char* kAnalogYAxis = "Analog Y";
// A press jumps on the ground; held while flying, rises.
inline constexpr const char* kJumpButton = "Jump";
// A press toggles flying.
inline constexpr const char* kFlyButton = "Fly";
// Held while flying, sinks.
inline constexpr const char* kDescendButton = "Descend";
// A press throws a punch (the game decides what it hits).
inline constexpr const char* kPunchButton = "Punch";

}  // namespace platform::locomotion
