// The camera that follows a vehicle: from `distance` behind its target and `height` above it,
// looking at the point `lookAtHeight` above the target and `lookAhead` metres in front of it,
// along the vehicle's own heading. It eases towards that place with `positionSharpness` and
// turns with the target's heading (its rotation about the vertical) with `rotationSharpness`
// (both 1 / s; 0 follows exactly), in LateUpdate after the target moved, so in a turn it swings
// round after the vehicle while already looking into the bend.
//
// With speed (the target's horizontal speed, eased with `speedSharpness`) the looked-at point
// moves on to `fastLookAhead` and the vertical field of view widens from `verticalFovDegrees` to
// `fastVerticalFovDegrees`, both in proportion up to `fastSpeed` (units / s) and held beyond.
//
// `clearance` keeps it out of walls between the point above the vehicle and it (CameraClearance:
// pulled in at once, eased back out, never nearer than its minimum; the vehicle's own colliders
// and triggers excepted). SetTarget takes a new target at once: the camera cuts to its place
// behind it, at rest. Without a target the camera stays where it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "platform/camera_rig/CameraClearance.h"
#include "platform/camera_rig/TargetMotion.h"

namespace platform::vehicle {

class VehicleCamera : public engine::Component {
public:
    float distance = 8.0f;
    float height = 3.0f;
    float lookAtHeight = 1.0f;
    float lookAhead = 0;
    float fastLookAhead = 0;
    float verticalFovDegrees = 60.0f;
    float fastVerticalFovDegrees = 60.0f;
    // The view is kept at least this wide across on narrow screens (0: no floor; ActiveView).
    float minHorizontalFovDegrees = 0;
    float fastSpeed = 25.0f;
    float speedSharpness = 2.0f;
    float positionSharpness = 6.0f;
    float rotationSharpness = 4.0f;
    platform::camera_rig::CameraClearance clearance;

    void SetTarget(engine::GameObject& target);
    engine::GameObject* target() const { return target_.Get(); }
    // Where the camera would stand and look with the easing done.
    engine::Vec3 DesiredPosition() const;
    // The point it looks at now.
    engine::Vec3 lookAtPoint() const { return lookAt_; }
    // The vertical field of view it frames with now, in degrees.
    float fieldOfView() const { return fieldOfView_; }

    void LateUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
    platform::camera_rig::TargetMotion motion_;
    float headingYaw_ = 0;  // degrees, eased
    float speed_ = 0;       // units / s, eased
    engine::Vec3 free_{};   // the eased place before the clearance pulls it in
    engine::Vec3 lookAt_{};
    float fieldOfView_ = 60.0f;
    bool snap_ = true;
};

}  // namespace platform::vehicle
