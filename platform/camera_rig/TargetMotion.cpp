/*
 * Measures a followed object's velocity, preferring its body's own value to the change in
 * position.
 */
#include "platform/camera_rig/TargetMotion.h"

#include "engine/physics/Rigidbody.h"

namespace platform::camera_rig {

engine::Vec3 TargetMotion::Sample(const engine::GameObject& target, float dt) {
    const engine::Vec3 now = target.transform().position();
    const bool moved = sampled_ && dt > 0;
    const engine::Vec3 displacement = moved ? (now - last_) * (1 / dt) : engine::Vec3{};
    // Stored even when a body answers, so the displacement stays current should the body go.
    last_ = now;
    sampled_ = true;
    if (const auto* body = target.GetComponent<engine::Rigidbody>()) return body->velocity;
    return displacement;
}

}  // namespace platform::camera_rig
