// A drivable car on a dynamic Rigidbody, arcade style: the body floats on one suspension ray
// per wheel (cast from `wheelPositions` down the body's up axis, `suspensionRestLength` +
// `wheelRadius` long, a spring and damper pushing the body up), so the body itself touches only
// what it drives into. While wheels stand on the ground:
//   - "Throttle" accelerates forwards at `acceleration` up to `topSpeed`; "Brake" (or a negative
//     throttle) brakes at `brakeDeceleration` while rolling forwards, then reverses at
//     `reverseAcceleration` up to `reverseTopSpeed`; with neither the car coasts down at
//     `coastDeceleration`;
//   - sideways sliding is taken out at `grip` (fraction per second);
//   - "Steer" turns the front wheels up to `maxSteerAngle`; the car yaws as a bicycle of its
//     wheel base would, at most `maxYawRate`.
// Each rate is scaled by the share of wheels on the ground. The body is kept upright: it turns
// towards the ground's normal under its wheels, or the vertical in the air, at `uprightRate`.
//
// The game may set the body's velocity, angular velocity and gravity switch at any time (a
// respawn does): while `useGravity` is off the car is held by the game and neither drives nor
// springs, and a velocity set by the game is the one the next physics step starts from (no
// force of the car's own is left over to act on it). All of
// it runs in FixedUpdate from the physics state and the axes, so the same inputs drive the
// same way on every run. The springs push by changing the velocity, so between steps the body's
// velocity includes that push (at rest: g × the step, upwards, which gravity takes back in the
// step). Without a VirtualInput system in the world the car takes no input. A tuning value that
// is not a finite number of 0 or more is logged and set back to its default here.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace platform::virtual_input {
class VirtualInput;
}

namespace platform::vehicle {

class VehicleController : public engine::Component {
public:
    float topSpeed = 20.0f;            // units / s
    float acceleration = 6.0f;         // units / s²
    float brakeDeceleration = 14.0f;
    float reverseTopSpeed = 6.0f;
    float reverseAcceleration = 4.0f;
    float coastDeceleration = 1.5f;
    float grip = 12.0f;                // 1 / s
    float maxSteerAngle = 35.0f;       // degrees
    float maxYawRate = 1.8f;           // radians / s
    float uprightRate = 6.0f;          // 1 / s
    // Suspension: stiffness in 1 / s² and damping in 1 / s, per unit of the body's mass and
    // shared between the wheels (at rest a wheel's spring is compressed by g / stiffness).
    float suspensionStiffness = 65.0f;
    float suspensionDamping = 10.0f;
    float suspensionRestLength = 0.5f;
    float wheelRadius = 0.35f;
    // Where each wheel's suspension is attached, in the body's space; the front wheels have the
    // larger z. The distance from the front to the rear axle is the wheel base.
    std::vector<engine::Vec3> wheelPositions{{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
    engine::LayerMask groundLayers = engine::kDefaultRaycastLayers;

    // Speed along the car's heading (negative when reversing), as of the last physics step.
    float forwardSpeed() const { return forwardSpeed_; }
    int groundedWheels() const { return groundedWheels_; }
    // The front wheels' angle (degrees, right positive) the driver last asked for on the ground.
    float steerAngle() const { return steerAngle_; }
    engine::Rigidbody* body() const { return body_.Get(); }

    void Awake() override;
    void FixedUpdate() override;

private:
    virtual_input::VirtualInput* Input();
    void CheckTuning();

    engine::Handle<engine::Rigidbody> body_;
    virtual_input::VirtualInput* input_ = nullptr;
    float forwardSpeed_ = 0;
    int groundedWheels_ = 0;
    float steerAngle_ = 0;
    bool missingInputLogged_ = false;
};

}  // namespace platform::vehicle
