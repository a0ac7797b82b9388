#include "game/gameplay/HeroClips.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace game {

void HeroClips::Update() {
    auto* model = GetComponent<engine::ModelRenderer>();
    if (!model) return;
    if (const auto* animator = GetComponent<engine::Animator>()) {
        const std::string& state = animator->currentState();
        if (state == "Punch") model->Play("punch", false);
        else if (state == "Kick") model->Play("kick", false);
        else if (state == "Victory") model->Play("cheer");
        else model->Play("idle");
        return;
    }
    const auto* controller = GetComponent<platform::locomotion::ThirdPersonController>();
    const auto* body = GetComponent<engine::Rigidbody>();
    if (!controller || !body) {
        model->Play("idle");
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
    if (landingLeft_ > 0) {
        landingLeft_ -= static_cast<float>(world().time().deltaTime);
        return;
    }
    model->Play(speed < walkFrom ? "idle" : speed < runFrom ? "walk" : "run");
}

}  // namespace game
