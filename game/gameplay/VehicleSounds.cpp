/*
 * Turns a vehicle's motion into levels for three sound loops. Awake attaches the loops to the
 * object. Update then derives speed, sideways slip and slowing each frame, maps them through
 * EngineLevel and SkidLevel, and passes the results to the loops' Follow. lastSpeed_ carries the
 * speed from one Update to the next, which is what the slowing is measured against.
 */
#include "game/gameplay/VehicleSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/SoundController.h"
#include "platform/vehicle/VehicleController.h"

namespace game {

namespace {
constexpr float kNearDistance = 4.0f, kFarDistance = 80.0f;
constexpr float kSlipFrom = 2.5f, kSlipFull = 8.0f;        // units / s sideways
constexpr float kBrakeFrom = 10.0f, kBrakeFull = 16.0f;    // units / s² of slowing down
constexpr float kBrakeSpeed = 4.0f;                        // slower than this a stop is quiet
}  // namespace

// The speed share is capped at 1, and a top speed of 0 or less counts as standing still. Speed 10
// of 20 gives a share of 0.5, so {0.525, 1.25}.
LoopLevel VehicleSounds::EngineLevel(float speed, float topSpeed) {
    const float s = topSpeed > 0 ? std::clamp(std::fabs(speed) / topSpeed, 0.0f, 1.0f) : 0.0f;
    return {0.35f + 0.35f * s, 0.7f + 1.1f * s};
}

LoopLevel VehicleSounds::SkidLevel(float slip, float deceleration, float speed) {
    // Slip below kSlipFrom goes negative and clamps to silence; 5.25 gives 2.75 / 5.5 = 0.5.
    float s = std::clamp((std::fabs(slip) - kSlipFrom) / (kSlipFull - kSlipFrom), 0.0f, 1.0f);
    // The stronger cause wins rather than the sum, so sliding while braking stays within 0..1.
    if (std::fabs(speed) > kBrakeSpeed)
        s = std::max(s, std::clamp((deceleration - kBrakeFrom) / (kBrakeFull - kBrakeFrom), 0.0f, 1.0f));
    return {0.6f * s, 0.9f + 0.2f * s};
}

void VehicleSounds::Awake() {
    engine_.Attach(gameObject(), kNearDistance, kFarDistance);
    skid_.Attach(gameObject(), kNearDistance, kFarDistance);
    siren_.Attach(gameObject(), kNearDistance * 2, kFarDistance * 2);
}

void VehicleSounds::OnDisable() {
    engine_.Stop();
    skid_.Stop();
    siren_.Stop();
}

void VehicleSounds::Update() {
    const auto& time = world().time();
    SoundController* sound = SoundController::Find(world());
    const bool heard = sound && SoundController::EffectsOn() && time.timeScale >= 0.5f;
    const auto* car = GetComponent<platform::vehicle::VehicleController>();
    const auto* body = GetComponent<engine::Rigidbody>();
    const float speed = car ? car->forwardSpeed() : 0.0f;
    float slip = 0;
    if (body && car && car->groundedWheels() > 0) {
        const engine::Vec3 right = transform().rotation() * engine::Vec3{1, 0, 0};
        slip = body->velocity.Dot(right);
    }
    const float dt = static_cast<float>(time.deltaTime);
    // Magnitudes make braking in reverse count too: 12 to 11.74 in 0.02 s is 13, half of the
    // braking range. Speeding up gives a negative value, which SkidLevel clamps away.
    const float deceleration = dt > 0 ? (std::fabs(lastSpeed_) - std::fabs(speed)) / dt : 0.0f;
    lastSpeed_ = speed;
    LoopLevel engineLevel = EngineLevel(speed, car ? car->topSpeed : 20.0f), skidLevel = SkidLevel(slip, deceleration, speed);
    LoopLevel sirenLevel{0.45f, 1.0f};
    // Only the volume drops; Follow still runs, so the loops can fade out.
    if (!heard) engineLevel.volume = skidLevel.volume = sirenLevel.volume = 0;
    if (!siren) sirenLevel.volume = 0;
    engine_.Follow(sound ? sound->engineLoop : nullptr, engineLevel, time.unscaledDeltaTime);
    skid_.Follow(sound ? sound->tyreSkid : nullptr, skidLevel, time.unscaledDeltaTime);
    siren_.Follow(sound ? sound->siren : nullptr, sirenLevel, time.unscaledDeltaTime);
}

}  // namespace game
