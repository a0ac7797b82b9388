// The camera that follows a vehicle: from `distance` behind its target and `height` above it,
// looking at the point `lookAtHeight` above the target. It eases towards that place with
// `positionSharpness` and turns with the target's heading (its rotation about the vertical)
// with `rotationSharpness` (both 1 / s; 0 follows exactly), in LateUpdate after the target
// moved. `clearance` keeps it out of walls between the looked-at point and it (CameraClearance:
// pulled in at once, eased back out, never nearer than its minimum; the vehicle's own colliders
// and triggers excepted). SetTarget takes a new target at once: the camera cuts to its place
// behind it.
// Without a target the camera stays where it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "platform/camera_rig/CameraClearance.h"

namespace platform::vehicle {

class VehicleCamera : public engine::Component {
public:
    float distance = 8.0f;
    float height = 3.0f;
    float lookAtHeight = 1.0f;
    float positionSharpness = 6.0f;
    float rotationSharpness = 4.0f;
    platform::camera_rig::CameraClearance clearance;

    void SetTarget(engine::GameObject& target);
    engine::GameObject* target() const { return target_.Get(); }
    // Where the camera would stand and look with the easing done.
    engine::Vec3 DesiredPosition() const;

    void LateUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
    float headingYaw_ = 0;  // degrees, eased
    engine::Vec3 free_{};   // the eased place before the clearance pulls it in
    bool snap_ = true;
};

}  // namespace platform::vehicle
