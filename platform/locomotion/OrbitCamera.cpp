#include "platform/locomotion/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "platform/camera_rig/ThinOccluder.h"
#include "platform/locomotion/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::locomotion {

using engine::Quat;
using engine::Vec3;

void OrbitCamera::SetTarget(engine::GameObject& target) {
    if (target_.Get() != &target) {
        snap_ = true;
        clearance.Reset();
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
    yaw = std::remainder(yaw, 360.0f);
    pitch = std::clamp(pitch, minPitch, maxPitch);

    const Vec3 wantedPivot = target->transform().position() + Vec3{0, pivotHeight, 0};
    if (snap_ || followSharpness <= 0) {
        pivot_ = wantedPivot;
        snap_ = false;
    } else {
        pivot_ = engine::Lerp(pivot_, wantedPivot, 1 - std::exp(-followSharpness * dt));
    }

    const Quat view = Quat::Euler(pitch, yaw, 0);
    const Vec3 back = view * Vec3{0, 0, -1};
    const float reach = clearance.Reach(world().GetSystem<engine::PhysicsSystem>(), pivot_, back, distance, target, dt);
    auto& tr = transform();
    tr.SetPosition(pivot_ + back * reach);
    tr.localRotation = tr.parent() ? tr.parent()->rotation().Inverse() * view : view;
    camera_rig::MarkOccluders(world(), tr.position(), pivot_);
}

}  // namespace platform::locomotion
