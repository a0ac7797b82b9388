/*
 * Brings a car to a point by computing throttle, brake and steer in the physics step and writing
 * them to the shared VirtualInput axes. SetTarget starts a run; FixedUpdate drives until the car
 * is within arrivalRadius, then stopping_ takes over until it stands and arrived_ is set. Stop and
 * disabling end the run without setting arrived_.
 */
#include "platform/vehicle/VehicleAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/vehicle/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::vehicle {

using engine::Vec3;

namespace {
constexpr float kRadToDeg = 57.29577951f;
// Share of the brake's deceleration it plans with, for slack.
constexpr float kPlannedBraking = 0.5f;
}  // namespace

void VehicleAutopilot::Awake() {
    car_ = engine::HandleOf(GetComponent<VehicleController>());
    assert(car_ && "VehicleAutopilot needs a VehicleController on its object");
}

void VehicleAutopilot::SetTarget(Vec3 point) {
    target_ = point;
    active_ = true;
    arrived_ = false;
    stopping_ = false;
}

void VehicleAutopilot::Stop() {
    // Zeros are written only during a run, so stopping an idle autopilot leaves the player's input
    // alone.
    if (active_) Write(0, 0, 0);
    active_ = false;
    stopping_ = false;
}

void VehicleAutopilot::OnDisable() { Stop(); }

void VehicleAutopilot::Write(float throttle, float brake, float steer) {
    auto* in = world().GetSystem<virtual_input::VirtualInput>();
    if (!in) return;
    if (!missingAxisLogged_ && (!in->AxisExists(kThrottleAxis) || !in->AxisExists(kBrakeAxis) || !in->AxisExists(kSteerAxis))) {
        engine::Log::Error("VehicleAutopilot on '" + gameObject().name() +
                           "': the driving axes are not registered (the driving controls are not on screen); waiting");
        missingAxisLogged_ = true;
    }
    in->SetAxis(kThrottleAxis, throttle);
    in->SetAxis(kBrakeAxis, brake);
    in->SetAxis(kSteerAxis, steer);
}

void VehicleAutopilot::FixedUpdate() {
    if (!active_) return;
    VehicleController* car = car_.Get();
    if (!car) return;
    const float speed = car->forwardSpeed();
    if (stopping_) {
        // Brake until standing; braking on would reverse.
        if (speed > 0.3f) {
            Write(0, 1, 0);
        } else {
            Write(0, 0, 0);
            active_ = false;
            stopping_ = false;
            arrived_ = true;
        }
        return;
    }
    const Vec3 to = target_ - transform().position();
    const Vec3 flat{to.x, 0, to.z};
    const float distance = flat.Length();
    if (distance <= arrivalRadius) {
        // Latched, so the car still brakes to a stand if it rolls out of the radius again.
        stopping_ = true;
        Write(0, speed > 0.3f ? 1.0f : 0.0f, 0);
        return;
    }
    const Vec3 forward = transform().rotation() * Vec3{0, 0, 1};
    const Vec3 heading = Vec3{forward.x, 0, forward.z}.Normalized();
    const Vec3 right{heading.z, 0, -heading.x};
    // Signed, positive to the right: heading +Z with the point at (5, 0, 5) from the car gives 45
    // degrees, which at a fullSteerAngle of 25 clamps to full lock.
    const float angle = std::atan2(flat.Dot(right), flat.Dot(heading)) * kRadToDeg;
    const float steer = std::clamp(angle / std::max(fullSteerAngle, 1.0f), -1.0f, 1.0f);

    const float braking = car->brakeDeceleration * kPlannedBraking;
    // From v = sqrt(2 * a * d), planned to stop half a radius short of the point: with the default
    // tuning a is 7, and 30 units away d is 28.5, so about 19.97.
    float wanted = std::min(car->topSpeed, std::sqrt(2 * braking * std::max(0.0f, distance - arrivalRadius * 0.5f)));
    if (std::fabs(angle) > 60) wanted = std::min(wanted, turningSpeed);
    wanted = std::max(wanted, 1.0f);  // keep rolling towards the point
    const float throttle = std::clamp((wanted - speed) * 0.5f, 0.0f, 1.0f);
    // At 0.5 or less the controller takes the brake as reverse, so none is given there.
    const float brake = speed > 0.5f ? std::clamp((speed - wanted) * 0.5f, 0.0f, 1.0f) : 0.0f;
    Write(throttle, brake, steer);
}

}  // namespace platform::vehicle
