#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include "engine/core/World.h"
#include "platform/camera_rig/ThinOccluder.h"
#include "engine/physics/PhysicsSystem.h"

namespace platform::vehicle {

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.29577951f;

// The target's heading in degrees (0 along +Z, positive towards +X), or `fallback` when it
// points straight up or down.
float HeadingOf(const engine::GameObject& target, float fallback) {
    const Vec3 f = target.transform().rotation() * Vec3{0, 0, 1};
    if (std::fabs(f.x) + std::fabs(f.z) < 1e-5f) return fallback;
    return std::atan2(f.x, f.z) * kRadToDeg;
}

}  // namespace

void VehicleCamera::SetTarget(engine::GameObject& target) {
    target_ = engine::HandleOf(&target);
    snap_ = true;
    clearance.Reset();
}

Vec3 VehicleCamera::DesiredPosition() const {
    const engine::GameObject* target = target_.Get();
    if (!target) return transform().position();
    const Vec3 behind = Quat::Euler(0, HeadingOf(*target, headingYaw_), 0) * Vec3{0, 0, -distance};
    return target->transform().position() + behind + Vec3{0, height, 0};
}

void VehicleCamera::LateUpdate() {
    engine::GameObject* target = target_.Get();
    if (!target) return;
    const float dt = static_cast<float>(world().time().deltaTime);
    const float heading = HeadingOf(*target, headingYaw_);
    auto& tr = transform();
    Vec3 position;
    if (snap_) {
        headingYaw_ = heading;
        snap_ = false;
        position = target->transform().position() + Quat::Euler(0, heading, 0) * Vec3{0, 0, -distance} + Vec3{0, height, 0};
    } else {
        const float turn = std::remainder(heading - headingYaw_, 360.0f);
        headingYaw_ = std::remainder(headingYaw_ + turn * (rotationSharpness > 0 ? 1 - std::exp(-rotationSharpness * dt) : 1.0f), 360.0f);
        const Vec3 wanted =
            target->transform().position() + Quat::Euler(0, headingYaw_, 0) * Vec3{0, 0, -distance} + Vec3{0, height, 0};
        position = positionSharpness > 0 ? engine::Lerp(free_, wanted, 1 - std::exp(-positionSharpness * dt)) : wanted;
    }
    free_ = position;
    const Vec3 lookAt = target->transform().position() + Vec3{0, lookAtHeight, 0};
    const Vec3 away = position - lookAt;
    const float length = away.Length();
    if (length > 1e-4f) {
        const Vec3 back = away * (1 / length);
        position = lookAt + back * clearance.Reach(world().GetSystem<engine::PhysicsSystem>(), lookAt, back, length, target, dt);
    }
    tr.SetPosition(position);
    const Quat look = Quat::LookRotation(lookAt - position);
    tr.localRotation = tr.parent() ? tr.parent()->rotation().Inverse() * look : look;
    camera_rig::MarkOccluders(world(), position, lookAt);
}

}  // namespace platform::vehicle
