/*
 * Turns the car's speed and steering into wheel rotations and a blinking glow on the model
 * renderer. Start looks up both components once; each Update passes the world's time to Advance,
 * which carries roll and steer over from call to call.
 */
#include "game/gameplay/VehicleLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

namespace {
constexpr float kRadToDeg = 57.2957795f;
const char* const kWheels[] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
}  // namespace

void VehicleLook::Start() {
    model_ = engine::HandleOf(GetComponent<engine::ModelRenderer>());
    car_ = engine::HandleOf(GetComponent<platform::vehicle::VehicleController>());
}

void VehicleLook::Update() {
    const engine::Time& t = world().time();
    Advance(static_cast<float>(t.deltaTime), t.time);
}

void VehicleLook::Advance(float seconds, double clock) {
    engine::ModelRenderer* model = model_.Get();
    if (!model) return;
    if (const auto* car = car_.Get(); car && seconds > 0) {
        // Kept within one turn, so a long drive loses no precision.
        roll_ = std::fmod(roll_ + car->forwardSpeed() * seconds / std::max(wheelRadius, 0.05f) * kRadToDeg, 360.0f);
        // The most the steer may change this call: at 240 degrees a second and 0.05 s, 12 degrees
        // towards the target.
        const float step = steerRate * seconds;
        steer_ = std::clamp(car->steerAngle(), steer_ - step, steer_ + step);
    }
    for (const char* wheel : kWheels) {
        const bool front = wheel[5] == 'F';
        model->nodeTurns[wheel] = engine::Quat::AngleAxis(front ? steer_ : 0.0f, {0, 1, 0}) * engine::Quat::AngleAxis(roll_, {1, 0, 0});
    }
    if (flashHz > 0) {
        // The fraction of the current flash, lit for its first half: at 2 Hz, clock 1.3 gives 2.6,
        // phase 0.6, so `offGlow`.
        const double phase = clock * flashHz - std::floor(clock * flashHz);
        model->glowScale[flashMaterial] = phase < 0.5 ? 1.0f : offGlow;
    }
}

}  // namespace game
