// How fast a followed object moves, for cameras that lead it or widen with speed: its
// Rigidbody's velocity when it has one (exact, whatever the frame's length against the physics
// step), else its displacement over the last frame divided by the frame's length; without a
// body the first sample after Reset, and a sample of a frame of no length, read as still.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace platform::camera_rig {

class TargetMotion {
public:
    // The target's velocity this frame, `dt` seconds after the last sample; call once a frame.
    engine::Vec3 Sample(const engine::GameObject& target, float dt);
    // The next sample starts afresh (a new target).
    void Reset() { sampled_ = false; }

private:
    engine::Vec3 last_{};
    bool sampled_ = false;
};

}  // namespace platform::camera_rig
