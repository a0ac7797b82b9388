/*
 * Names a clip for the hero's model every frame through a chain of early returns, so the first
 * case that fits wins. With an animator its state alone decides; otherwise a completed level comes
 * before flight, flight before jumping or falling, and those before landing and ground speed.
 * airborne_ carries over from frame to frame that the hero left the ground, so touching down
 * starts the landing clip once.
 */
#include "game/gameplay/HeroClips.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/gameplay/GameController_.h"

namespace game {

void HeroClips::Start() {
    model_ = engine::HandleOf(GetComponent<engine::ModelRenderer>());
    animator_ = engine::HandleOf(GetComponent<engine::Animator>());
    controller_ = engine::HandleOf(GetComponent<platform::locomotion::ThirdPersonController>());
    body_ = engine::HandleOf(GetComponent<engine::Rigidbody>());
    // Without a locomotion controller Update returns before it reads level_, so the look-up is
    // left out.
    if (controller_) level_ = engine::HandleOf(GameController_::Instance(world()));
}

void HeroClips::Update() {
    engine::ModelRenderer* model = model_.Get();
    if (!model) return;
    if (const engine::Animator* animator = animator_.Get()) {
        const std::string& state = animator->currentState();
        if (state == "Punch") model->Play("punch", false);
        else if (state == "Kick") model->Play("kick", false);
        else if (state == "Victory") model->Play("cheer");
        else model->Play("idle");
        return;
    }
    const auto* controller = controller_.Get();
    const auto* body = body_.Get();
    if (!controller || !body) {
        model->Play("idle");
        return;
    }
    model->glowScale[flightGlowMaterial] = controller->isFlying() ? 1.0f : groundGlow;
    const GameController_* level = level_.Get();
    // Written both ways each frame, so the model returns to game time when no completed level is
    // found.
    model->unscaledTime = level && level->levelCompleted();
    if (model->unscaledTime) {
        model->Play("cheer");
        return;
    }
    const engine::Vec3 v = body->velocity;
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (controller->isFlying()) {
        airborne_ = true;
        model->Play(speed >= flyFrom ? "fly" : "hover");
        return;
    }
    if (!controller->isGrounded()) {
        airborne_ = true;
        model->Play("jump", false);
        return;
    }
    if (airborne_) {
        airborne_ = false;
        landingLeft_ = landSeconds;
        model->Play("land", false);
    }
    // Holds back the speed clips: with 0.4 s to land and frames of 0.25 s, landingLeft_ goes 0.4,
    // 0.15, -0.1 and the third frame picks by speed again.
    if (landingLeft_ > 0) {
        landingLeft_ -= static_cast<float>(world().time().deltaTime);
        return;
    }
    model->Play(speed < walkFrom ? "idle" : speed < runFrom ? "walk" : "run");
}

}  // namespace game
