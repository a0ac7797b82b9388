// The virtual-input axes the on-screen driving controls write and the vehicle controller reads
// (see VirtualInput).
#pragma once

namespace platform::vehicle {

// 0..1 accelerates forwards; a negative value counts as braking.
inline constexpr const char* kThrottleAxis = "Throttle";
// 0..1 brakes while rolling forwards, then reverses.
inline constexpr const char* kBrakeAxis = "Brake";
// -1 full left .. 1 full right.
inline constexpr const char* kSteerAxis = "Steer";

}  // namespace platform::vehicle
