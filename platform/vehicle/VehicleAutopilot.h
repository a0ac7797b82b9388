// Drives the vehicle to a point through the driving axes a player's controls write ("Throttle",
// "Brake", "Steer"), never moving the car itself, so contacts and triggers on the way happen as
// in play. It steers towards the point (full lock when it lies `fullSteerAngle` degrees or more
// off the heading), and holds the speed at what it can still brake from before the point
// (slower while turning hard); within `arrivalRadius` (measured on the ground plane) it brakes
// to a stop and lets go. The axes must be registered (the driving controls on screen): an axis
// that is not is reported once in the log.
//
// Works in FixedUpdate; add it after the VehicleController.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {

class VehicleAutopilot : public engine::Component {
public:
    float arrivalRadius = 3.0f;
    float fullSteerAngle = 25.0f;
    // Speed held while the point lies more than 60 degrees off the heading.
    float turningSpeed = 6.0f;

    void SetTarget(engine::Vec3 point);
    void Stop();
    bool active() const { return active_; }
    bool arrived() const { return arrived_; }
    engine::Vec3 targetPoint() const { return target_; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void Write(float throttle, float brake, float steer);

    engine::Handle<VehicleController> car_;
    engine::Vec3 target_{};
    bool active_ = false;
    bool arrived_ = false;
    bool stopping_ = false;
    bool missingAxisLogged_ = false;
};

}  // namespace platform::vehicle
