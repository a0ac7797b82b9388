// The hero's orbit camera: looks at a pivot `pivotHeight` above its target from `distance`
// away, turned about the target by `yaw` (degrees, 0 looking along +Z) and raised by `pitch`
// (degrees above the horizontal; positive looks down at the target). The orbit pad ("Analog X",
// "Analog Y") turns yaw and pitch at `orbitSpeed` degrees a second at full deflection; pitch
// stays within minPitch..maxPitch.
//
// It works in LateUpdate, after the target moved: the pivot follows the target's position with
// `followSharpness` (1 / s; 0 follows exactly), and `clearance` keeps the camera out of what
// stands between the pivot and it (CameraClearance: pulled in at once, eased back out, never
// nearer than its minimum; the target's own colliders and triggers excepted). A new target
// (SetTarget) is taken at once, without easing across the distance. Without a target the camera
// stays where it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/camera_rig/CameraClearance.h"

namespace platform::locomotion {

class OrbitCamera : public engine::Component {
public:
    float distance = 5.0f;
    float pivotHeight = 1.5f;
    float yaw = 0;
    float pitch = 15.0f;
    float minPitch = -20.0f;
    float maxPitch = 70.0f;
    float orbitSpeed = 120.0f;
    float followSharpness = 15.0f;
    // Walls between the pivot and the camera; its radius is how far in front of them it stops.
    platform::camera_rig::CameraClearance clearance;

    void SetTarget(engine::GameObject& target);
    engine::GameObject* target() const { return target_.Get(); }
    // The point the camera looks at.
    engine::Vec3 pivot() const { return pivot_; }

    void LateUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
    engine::Vec3 pivot_{};
    bool snap_ = true;
};

}  // namespace platform::locomotion
