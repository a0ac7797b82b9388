/*
 * Turns the hero's velocity and flight state into two loop levels and a series of footsteps each
 * frame. Update works out both levels, silences those that should not be heard and hands them to
 * the loops that Awake attached to the hero. Footsteps come from the distance gathered in walked_,
 * which starts again from zero whenever the hero is not walking audibly.
 */
#include "game/gameplay/HeroSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/SoundController.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace game {

namespace {
constexpr float kNearDistance = 3.0f, kFarDistance = 60.0f;
constexpr float kWalkingSpeed = 0.6f;  // slower than this on the ground takes no steps

// The share of `of` that `value` reaches, from 0 to 1; a negative value, such as the climb of a
// sinking hero, counts as 0, and so does any share of a non-positive `of`.
float Fraction(float value, float of) { return of > 0 ? std::clamp(value / of, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// Hovering gives a thrust of 0.3 and so the level 0.435, 0.95; level flight at full speed gives
// 0.8 and so 0.66, 1.2.
LoopLevel HeroSounds::JetpackLevel(float speed, float climb, float flyingSpeed) {
    // Hovering still burns; full speed and climbing burn hardest.
    const float thrust = std::clamp(0.3f + 0.5f * Fraction(speed, flyingSpeed) + 0.4f * Fraction(climb, flyingSpeed), 0.0f, 1.0f);
    return {0.3f + 0.45f * thrust, 0.8f + 0.5f * thrust};
}

LoopLevel HeroSounds::WindLevel(float speed, float flyingSpeed) {
    // The wind peaks only at 1.2 times the flying speed, so at exactly that speed s is about 0.83.
    const float s = Fraction(speed, flyingSpeed * 1.2f);
    return {0.65f * s, 0.7f + 0.6f * s};
}

void HeroSounds::Awake() {
    jetpack_.Attach(gameObject(), kNearDistance, kFarDistance);
    wind_.Attach(gameObject(), kNearDistance, kFarDistance);
    auto* steps = gameObject().AddComponent<engine::AudioSource>();
    steps->spatial = true;
    steps->minDistance = kNearDistance;
    steps->maxDistance = kFarDistance;
    steps_ = engine::Handle<engine::AudioSource>(steps);
}

void HeroSounds::OnDisable() {
    // The loops are otherwise driven only from Update, so they are stopped here directly.
    jetpack_.Stop();
    wind_.Stop();
}

void HeroSounds::Update() {
    const auto& time = world().time();
    SoundController* sound = SoundController::Find(world());
    const bool heard = sound && SoundController::EffectsOn() && time.timeScale >= 0.5f;
    const auto* locomotion = GetComponent<platform::locomotion::ThirdPersonController>();
    const auto* body = GetComponent<engine::Rigidbody>();
    const engine::Vec3 v = body ? body->velocity : engine::Vec3{};
    const float speed = v.Length();
    const bool flying = locomotion && locomotion->isFlying();
    const float flyingSpeed = locomotion ? locomotion->flyingSpeedInUse() : 6.0f;
    const DemoJetPack* pack = GetComponent<DemoJetPack>();
    const bool jetOn = pack && pack->_isjetpackStart;

    LoopLevel jet = JetpackLevel(speed, v.y, flyingSpeed), wind = WindLevel(speed, flyingSpeed);
    // Only the volume is zeroed; Follow is still called below, which lets a loop fade out.
    if (!heard || !flying || !jetOn) jet.volume = 0;
    if (!heard || !flying) wind.volume = 0;
    // Real time keeps the fades moving while the game's time scale is 0.
    jetpack_.Follow(sound ? sound->jetpackLoop : nullptr, jet, time.unscaledDeltaTime);
    wind_.Follow(sound ? sound->windLoop : nullptr, wind, time.unscaledDeltaTime);

    const float ground = std::sqrt(v.x * v.x + v.z * v.z);
    // Past this test `sound` is not null, because `heard` requires it.
    if (!heard || flying || !locomotion || !locomotion->isGrounded() || ground < kWalkingSpeed) {
        walked_ = 0;
        return;
    }
    walked_ += ground * static_cast<float>(time.deltaTime);
    if (walked_ < strideLength) return;
    // Keeps the remainder, so 1.6 walked with a stride of 1.5 leaves 0.1 towards the next step.
    walked_ -= strideLength;
    if (engine::AudioSource* steps = steps_.Get()) {
        // Left and right feet differ a little.
        steps->pitch = (stepCount_++ % 2 == 0) ? 1.0f : 0.92f;
        steps->PlayOneShot(sound->footstep, 0.55f + 0.3f * Fraction(ground, 8.0f));
    }
}

}  // namespace game
