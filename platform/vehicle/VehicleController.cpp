/*
 * Drives a rigidbody by rewriting its velocity and angular velocity once per physics step.
 * FixedUpdate casts a ray per wheel, adds the spring push, then splits the velocity along the
 * averaged ground normal into forward, sideways and vertical parts and changes the first two from
 * the input axes. Steering and righting together replace the angular velocity. With no wheel on
 * the ground, only the springless righting branch runs and the axes are not read.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/vehicle/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::vehicle {

using engine::Quat;
using engine::Vec3;

namespace {

constexpr Vec3 kUp{0, 1, 0};
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Below this speed along the heading the car counts as standing (brake turns into reverse).
constexpr float kStandingSpeed = 0.5f;

// Lands exactly on the target when it is within maxDelta, so coasting ends at 0 without swinging
// past it.
float MoveTowards(float current, float target, float maxDelta) {
    return std::fabs(target - current) <= maxDelta ? target : current + std::copysign(maxDelta, target - current);
}

// The angular velocity that turns `up` towards `wanted` at `rate` (of the angle, per second).
Vec3 Righting(Vec3 up, Vec3 wanted, Vec3 forward, float rate) {
    const float cosAngle = std::clamp(up.Dot(wanted), -1.0f, 1.0f);
    Vec3 axis = up.Cross(wanted);
    // The cross product vanishes both when the vectors agree and when they are opposite; the sign
    // of the cosine tells the two apart.
    if (axis.Length() < 1e-5f) {
        if (cosAngle > 0) return {};
        axis = forward;  // upside down: roll over
    }
    // A tilt of 0.5 radians at rate 6 gives 3 radians per second, so the turn slows as the body
    // comes upright.
    return axis.Normalized() * (std::acos(cosAngle) * rate);
}

// The tuning values that must be finite and 0 or more, with the header's defaults as fallbacks.
struct Tuning {
    // A pointer to member, so one loop can check and repair each listed field on whichever
    // controller it is given.
    float VehicleController::*field;
    float fallback;
    const char* name;
};
const Tuning kTuning[] = {
    {&VehicleController::topSpeed, 20.0f, "topSpeed"},
    {&VehicleController::acceleration, 6.0f, "acceleration"},
    {&VehicleController::brakeDeceleration, 14.0f, "brakeDeceleration"},
    {&VehicleController::reverseTopSpeed, 6.0f, "reverseTopSpeed"},
    {&VehicleController::reverseAcceleration, 4.0f, "reverseAcceleration"},
    {&VehicleController::coastDeceleration, 1.5f, "coastDeceleration"},
    {&VehicleController::grip, 12.0f, "grip"},
    {&VehicleController::maxSteerAngle, 35.0f, "maxSteerAngle"},
    {&VehicleController::maxYawRate, 1.8f, "maxYawRate"},
    {&VehicleController::uprightRate, 6.0f, "uprightRate"},
    {&VehicleController::suspensionStiffness, 65.0f, "suspensionStiffness"},
    {&VehicleController::suspensionDamping, 10.0f, "suspensionDamping"},
    {&VehicleController::suspensionRestLength, 0.5f, "suspensionRestLength"},
    {&VehicleController::wheelRadius, 0.35f, "wheelRadius"},
};

}  // namespace

void VehicleController::CheckTuning() {
    for (const Tuning& t : kTuning) {
        float& value = this->*t.field;
        if (std::isfinite(value) && value >= 0) continue;
        engine::Log::Error("VehicleController on '" + gameObject().name() + "': " + t.name + " " + std::to_string(value) +
                           " is not a finite value of 0 or more; using " + std::to_string(t.fallback));
        value = t.fallback;
    }
}

void VehicleController::Awake() {
    body_ = engine::HandleOf(GetComponent<engine::Rigidbody>());
    assert(body_ && "VehicleController needs a Rigidbody on its object: add one before the controller");
}

// The lookup is repeated while no system is found, so one added later is still picked up; the
// error is logged only once.
virtual_input::VirtualInput* VehicleController::Input() {
    if (!input_) input_ = world().GetSystem<virtual_input::VirtualInput>();
    if (!input_ && !missingInputLogged_) {
        engine::Log::Error("VehicleController on '" + gameObject().name() +
                           "': the world has no VirtualInput system; the vehicle takes no input");
        missingInputLogged_ = true;
    }
    return input_;
}

void VehicleController::FixedUpdate() {
    engine::Rigidbody* rb = body_.Get();
    if (!rb) return;
    CheckTuning();
    const Quat rot = transform().rotation();
    const Vec3 up = rot * kUp, forward = rot * Vec3{0, 0, 1};
    // Returning before any velocity is written leaves the game's own values untouched.
    if (rb->isKinematic || !rb->useGravity) {
        // Held by the game.
        forwardSpeed_ = rb->velocity.Dot(forward);
        groundedWheels_ = 0;
        return;
    }
    const float dt = static_cast<float>(world().time().fixedDeltaTime);
    const Vec3 pos = transform().position();
    Vec3 v = rb->velocity;
    const Vec3 w = rb->angularVelocity;

    engine::PhysicsSystem* physics = engine::PhysicsSystem::Of(world());
    if (!physics) return;  // the body takes no part in physics either
    const float reach = suspensionRestLength + wheelRadius;
    const int wheels = static_cast<int>(wheelPositions.size());
    // The rays start at the body, so its own colliders are left out to keep a wheel from standing
    // on its own car.
    const engine::PhysicsSystem::ColliderFilter self = engine::PhysicsSystem::CollidersOn(gameObject());
    float lift = 0, frontZ = -1e9f, rearZ = 1e9f;
    Vec3 normalSum{};
    int grounded = 0;
    for (const Vec3& local : wheelPositions) {
        frontZ = std::max(frontZ, local.z);
        rearZ = std::min(rearZ, local.z);
        const Vec3 origin = transform().TransformPoint(local);
        engine::RaycastHit hit;
        if (!physics->Raycast(origin, -up, hit, reach, groundLayers, engine::QueryTriggerInteraction::Ignore, self)) continue;
        ++grounded;
        normalSum += hit.normal;
        // With the default reach of 0.85, a hit at 0.7 gives a compression of 0.15.
        const float compression = reach - hit.distance;
        // A point on a turning body moves with the body's velocity plus the spin's share, so
        // pitching and rolling are damped wheel by wheel.
        const Vec3 pointVelocity = v + w.Cross(origin - pos);
        const float compressionSpeed = -pointVelocity.Dot(up);
        // Clamped at 0 because a spring that extends quickly must not pull the car down. The sum
        // is later divided by the number of all wheels, not just the grounded ones, so a car on
        // two of four wheels gets less support.
        lift += std::max(0.0f, suspensionStiffness * compression + suspensionDamping * compressionSpeed);
    }
    groundedWheels_ = grounded;
    // As a change of velocity, not a force: a velocity the game sets afterwards replaces it
    // whole, where a force would still act in the next step.
    if (lift > 0) v += up * (lift / static_cast<float>(wheels) * dt);

    // Also the way out when wheelPositions is empty, which keeps the division by `wheels` below
    // from being reached with 0. In the air, righting works at half rate and the spin about the
    // car's own up axis is kept.
    if (grounded == 0) {
        forwardSpeed_ = v.Dot(forward);
        rb->angularVelocity = Righting(up, kUp, forward, uprightRate * 0.5f) + up * w.Dot(up);
        return;
    }

    virtual_input::VirtualInput* in = Input();
    float throttle = in ? std::clamp(in->GetAxis(kThrottleAxis), -1.0f, 1.0f) : 0.0f;
    float brake = in ? std::clamp(in->GetAxis(kBrakeAxis), 0.0f, 1.0f) : 0.0f;
    const float steer = in ? std::clamp(in->GetAxis(kSteerAxis), -1.0f, 1.0f) : 0.0f;
    steerAngle_ = steer * maxSteerAngle;
    // A throttle of -0.6 with a brake of 0.2 becomes a brake of 0.6: the stronger wins, they do
    // not add up.
    if (throttle < 0) {
        brake = std::max(brake, -throttle);
        throttle = 0;
    }

    const float share = static_cast<float>(grounded) / static_cast<float>(wheels);
    const Vec3 normal = normalSum.Normalized();
    // Projects the heading onto the ground plane so that driving follows a slope. If the nose
    // points along the normal nothing is left to normalize, and the plain heading is used.
    Vec3 ahead = (forward - normal * forward.Dot(normal)).Normalized();
    if (ahead.Length() < 0.5f) ahead = forward;
    const Vec3 side = normal.Cross(ahead);
    float vf = v.Dot(ahead), vs = v.Dot(side);
    const float vn = v.Dot(normal);

    // Brake is tested first, so it overrides a throttle held at the same time. At speed 10, full
    // brake on all wheels over 0.02 s gives 10 - 14 * 0.02 = 9.72.
    if (brake > 0 && vf > kStandingSpeed) {
        vf = std::max(0.0f, vf - brakeDeceleration * brake * share * dt);
    } else if (brake > 0) {
        // The guard matters when the car already rolls back faster than reverseTopSpeed: without
        // it the max would cut the speed to the limit at once.
        if (vf > -reverseTopSpeed) vf = std::max(-reverseTopSpeed, vf - reverseAcceleration * brake * share * dt);
    } else if (throttle > 0) {
        if (vf < -kStandingSpeed) vf = std::min(0.0f, vf + brakeDeceleration * throttle * share * dt);
        else if (vf < topSpeed) vf = std::min(topSpeed, vf + acceleration * throttle * share * dt);
    } else {
        vf = MoveTowards(vf, 0, coastDeceleration * share * dt);
    }
    // Grip 12 over 0.02 s keeps 76% of the sideways speed. The floor of 0 stops a large grip or
    // step from reversing the slide.
    vs *= std::max(0.0f, 1 - grip * share * dt);
    // The part along the normal is put back unchanged, since it carries gravity's fall and the
    // spring push added above.
    rb->velocity = ahead * vf + side * vs + normal * vn;
    forwardSpeed_ = vf;

    // Wheels on a single axle would give a wheel base near 0, so the spacing of the default wheels
    // is used instead.
    const float wheelBase = frontZ - rearZ > 0.1f ? frontZ - rearZ : 2.6f;
    // Speed 5 at 35 degrees gives 5 * 0.70 / 2.6, about 1.35 radians per second; speed 10 would
    // give 2.7 and is held at 1.8. Reversing flips the sign, and a standing car does not turn.
    const float yawRate =
        std::clamp(vf * std::tan(steer * maxSteerAngle * kDegToRad) / wheelBase, -maxYawRate, maxYawRate) * share;
    rb->angularVelocity = Righting(up, normal, forward, uprightRate) + up * yawRate;
}

}  // namespace platform::vehicle
