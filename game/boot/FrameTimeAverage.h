// The frame-rate overlays' shared arithmetic: the exponential average of the frame time and
// the rate it gives.
#pragma once

#include <limits>

namespace game {

// Weight of the newest frame in the average.
inline constexpr float kFrameTimeSmoothing = 0.1f;

// The average after a frame of `frameSeconds`: it moves a tenth of the way to the new frame.
inline float SmoothFrameTime(float average, double frameSeconds) {
    return average + (static_cast<float>(frameSeconds) - average) * kFrameTimeSmoothing;
}

// Frames per second at that average; infinite while the average is 0 (the first frames, or
// long at time scale 0, where the scaled frame time is 0).
inline double RateOf(float averageSeconds) {
    return averageSeconds > 0 ? 1.0 / static_cast<double>(averageSeconds) : std::numeric_limits<double>::infinity();
}

}  // namespace game
