// The hero's orbit camera: looks at a pivot `pivotHeight` above its target from `distance`
// away, turned about the target by `yaw` (degrees, 0 looking along +Z) and raised by `pitch`
// (degrees above the horizontal; positive looks down at the target). The orbit pad ("Analog X",
// "Analog Y") turns yaw and pitch at `orbitSpeed` degrees a second at full deflection; pitch
// stays within minPitch..maxPitch.
//
// While the target flies (its ThirdPersonController's isFlying()) the camera frames it with the
// flying values instead (`flyingDistance`, `flyingPivotHeight`, `flyingVerticalFovDegrees`,
// `flyingMaxLookAhead`), easing between the two framings with `framingSharpness` (1 / s; 0
// switches at once). Lead room: the pivot moves sideways ahead of the target by its velocity
// across the view (along the view's horizontal right) times `lookAheadTime` seconds, at most
// `maxLookAhead` away, eased with `lookAheadSharpness`, and never through a wall; so the hero
// sits back from where it is heading. Neither changes how the camera is turned, so the stick's
// directions stay the same.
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
#include "platform/camera_rig/TargetMotion.h"

namespace platform::locomotion {

class OrbitCamera : public engine::Component {
public:
    float distance = 5.0f;
    float pivotHeight = 1.5f;
    float verticalFovDegrees = 60.0f;
    // The view is kept at least this wide across on narrow screens (0: no floor; ActiveView).
    float minHorizontalFovDegrees = 0;
    float flyingDistance = 5.0f;
    float flyingPivotHeight = 1.5f;
    float flyingVerticalFovDegrees = 60.0f;
    float flyingMaxLookAhead = 2.0f;
    float framingSharpness = 3.0f;
    float lookAheadTime = 0;  // seconds; 0: no lead
    float maxLookAhead = 2.0f;
    float lookAheadSharpness = 2.0f;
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
    // The point the camera looks at (the lead included).
    engine::Vec3 pivot() const { return pivot_; }
    // The vertical field of view it frames with now, in degrees.
    float fieldOfView() const { return fieldOfView_; }

    void LateUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
    platform::camera_rig::TargetMotion motion_;
    engine::Vec3 followed_{};  // the eased point above the target, before the lead
    engine::Vec3 lead_{};
    engine::Vec3 pivot_{};
    float flying_ = 0;  // 0 on foot .. 1 flying, eased
    float fieldOfView_ = 60.0f;
    bool snap_ = true;
};

}  // namespace platform::locomotion
