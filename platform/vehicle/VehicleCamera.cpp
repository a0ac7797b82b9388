/*
 * Places a chase camera behind a target each late frame. LateUpdate eases a yaw and a speed,
 * derives an unobstructed position from the yaw and the view settings from the speed, then
 * shortens the line to the vehicle through `clearance` before writing the transform. The eased
 * state lives in members between frames, and SetTarget marks it stale so that the next update cuts
 * instead of easing.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <algorithm>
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

// The fraction of the remaining gap to close in this step. The exponential makes the result
// independent of the frame rate: two half steps leave the same gap as one whole step. Sharpness 6
// over 1/60 s closes about 9.5%.
float EaseStep(float sharpness, float dt) { return sharpness > 0 ? 1 - std::exp(-sharpness * dt) : 1.0f; }

}  // namespace

void VehicleCamera::SetTarget(engine::GameObject& target) {
    target_ = engine::HandleOf(&target);
    snap_ = true;
    clearance.Reset();
    motion_.Reset();
}

// Uses the target's actual heading, not the eased one, and leaves out the clearance.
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
    const Vec3 at = target->transform().position();
    const Vec3 velocity = motion_.Sample(*target, dt);
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    auto& tr = transform();
    Vec3 position;
    if (snap_) {
        headingYaw_ = heading;
        speed_ = 0;
        snap_ = false;
        position = at + Quat::Euler(0, heading, 0) * Vec3{0, 0, -distance} + Vec3{0, height, 0};
    } else {
        // The remainder picks the shorter way round: from 170 to -170 degrees the difference -340
        // becomes a turn of 20.
        const float turn = std::remainder(heading - headingYaw_, 360.0f);
        headingYaw_ = std::remainder(headingYaw_ + turn * EaseStep(rotationSharpness, dt), 360.0f);
        speed_ += (speed - speed_) * EaseStep(speedSharpness, dt);
        const Vec3 wanted = at + Quat::Euler(0, headingYaw_, 0) * Vec3{0, 0, -distance} + Vec3{0, height, 0};
        position = positionSharpness > 0 ? engine::Lerp(free_, wanted, EaseStep(positionSharpness, dt)) : wanted;
    }
    // Stored before the clearance shortens it, so the next easing step starts from the
    // unobstructed place and a wall does not feed back into the follow motion.
    free_ = position;
    // A fastSpeed of 0 avoids the division and counts as full speed. Otherwise an eased speed of
    // 10 against 25 gives 0.4.
    const float fast = fastSpeed > 0 ? std::clamp(speed_ / fastSpeed, 0.0f, 1.0f) : 1.0f;
    fieldOfView_ = std::lerp(verticalFovDegrees, fastVerticalFovDegrees, fast);
    const Vec3 above = at + Vec3{0, lookAtHeight, 0};
    lookAt_ = above + Quat::Euler(0, heading, 0) * Vec3{0, 0, std::lerp(lookAhead, fastLookAhead, fast)};
    const Vec3 away = position - above;
    const float length = away.Length();
    // Too short a line has no usable direction and would divide by almost 0.
    if (length > 1e-4f) {
        const Vec3 back = away * (1 / length);
        position = above + back * clearance.Reach(world().GetSystem<engine::PhysicsSystem>(), above, back, length, target, dt);
    }
    tr.SetPosition(position);
    if ((lookAt_ - position).Length() > 1e-4f) {
        const Quat look = Quat::LookRotation(lookAt_ - position);
        // The look rotation is in world space, so the parent's rotation is taken out before it is
        // stored as a local one.
        tr.localRotation = tr.parent() ? tr.parent()->rotation().Inverse() * look : look;
    }
    camera_rig::MarkOccluders(world(), position, above);
}

}  // namespace platform::vehicle
