/*
 * Drives an orbit camera in one pass per frame: orbit input becomes yaw and pitch, a point above
 * the target is eased after it, that point is shifted sideways by the lead, and the camera backs
 * off from the result along the view. The steps share snap_, which makes the eased values jump to
 * their goals for one frame after the target changes. The clearance object is used twice, first to
 * limit the lead and then to limit the distance.
 */
#include "platform/locomotion/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "platform/camera_rig/ThinOccluder.h"
#include "platform/locomotion/InputNames.h"
#include "platform/locomotion/ThirdPersonController.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::locomotion {

using engine::Quat;
using engine::Vec3;

namespace {

// The share of the way to go an easing of `sharpness` (1 / s) covers in `dt`; 0 or less: all.
float EaseStep(float sharpness, float dt) { return sharpness > 0 ? 1 - std::exp(-sharpness * dt) : 1.0f; }

// A negative `most` gives the zero vector; a length of 3 with a `most` of 2 is scaled by 2/3.
Vec3 ClampLength(Vec3 v, float most) {
    const float length = v.Length();
    return length > most && length > 0 ? v * (std::max(most, 0.0f) / length) : v;
}

}  // namespace

void OrbitCamera::SetTarget(engine::GameObject& target) {
    // Setting the same target again keeps the easing and the sampled motion.
    if (target_.Get() != &target) {
        snap_ = true;
        clearance.Reset();
        motion_.Reset();
    }
    target_ = engine::HandleOf(&target);
}

void OrbitCamera::LateUpdate() {
    engine::GameObject* target = target_.Get();
    if (!target) return;
    const float dt = static_cast<float>(world().time().deltaTime);
    if (auto* in = world().GetSystem<virtual_input::VirtualInput>()) {
        yaw += in->GetAxis(kAnalogXAxis) * orbitSpeed * dt;
        pitch += in->GetAxis(kAnalogYAxis) * orbitSpeed * dt;
    }
    // Wraps yaw to -180..180, so 190 becomes -170, which is the same view.
    yaw = std::remainder(yaw, 360.0f);
    pitch = std::clamp(pitch, minPitch, maxPitch);

    const auto* hero = target->GetComponent<ThirdPersonController>();
    const float flying = hero && hero->isFlying() ? 1.0f : 0.0f;
    flying_ = snap_ ? flying : flying_ + (flying - flying_) * EaseStep(framingSharpness, dt);
    const float height = std::lerp(pivotHeight, flyingPivotHeight, flying_);
    const float away = std::lerp(distance, flyingDistance, flying_);
    fieldOfView_ = std::lerp(verticalFovDegrees, flyingVerticalFovDegrees, flying_);

    const Vec3 wanted = target->transform().position() + Vec3{0, height, 0};
    followed_ = snap_ ? wanted : engine::Lerp(followed_, wanted, EaseStep(followSharpness, dt));

    const Quat view = Quat::Euler(pitch, yaw, 0);
    const Vec3 ahead = view * Vec3{0, 0, 1};
    const Vec3 right = Quat::Euler(0, yaw, 0) * Vec3{1, 0, 0};
    const Vec3 across = right * motion_.Sample(*target, dt).Dot(right);
    const float most = std::lerp(maxLookAhead, flyingMaxLookAhead, flying_);
    const Vec3 lead = lookAheadTime > 0 ? ClampLength(across * lookAheadTime, most) : Vec3{};
    lead_ = snap_ ? lead : engine::Lerp(lead_, lead, EaseStep(lookAheadSharpness, dt));
    // Cleared only after framing, follow point and lead have all read it; earlier, the later ones
    // would ease from the old target's values.
    snap_ = false;

    auto* physics = world().GetSystem<engine::PhysicsSystem>();
    pivot_ = followed_;
    if (const float reach = lead_.Length(); reach > 1e-4f) {
        // The lead stops short of a wall beside the hero, so the camera never looks from inside it.
        const Vec3 towards = lead_ * (1 / reach);
        pivot_ = followed_ + towards * clearance.ClearDistance(physics, followed_, towards, reach, target);
    }

    const Vec3 back = -ahead;
    const float reach = clearance.Reach(physics, pivot_, back, away, target, dt);
    auto& tr = transform();
    tr.SetPosition(pivot_ + back * reach);
    // Cancels the parent's rotation, so the world rotation equals `view` under a turned parent
    // too.
    tr.localRotation = tr.parent() ? tr.parent()->rotation().Inverse() * view : view;
    camera_rig::MarkOccluders(world(), tr.position(), pivot_);
}

}  // namespace platform::locomotion
