#include "platform/camera_rig/CameraClearance.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace platform::camera_rig {

namespace {

bool Within(const engine::Transform& t, const engine::GameObject* root) {
    return root && (&t.gameObject() == root || t.IsChildOf(root->transform()));
}

}  // namespace

float CameraClearance::Reach(engine::PhysicsSystem* physics, engine::Vec3 pivot, engine::Vec3 back, float wanted,
                             const engine::GameObject* followed, float dt) {
    const float floor = std::min(std::max(minDistance, 0.0f), wanted);
    float clear = wanted;
    if (physics && wanted > 0) {
        const auto skip = [&](const engine::Collider& c) {
            if (Within(c.transform(), followed)) return true;
            const engine::Rigidbody* body = c.attachedRigidbody();
            if (body && Within(body->transform(), followed)) return true;
            for (const auto& h : ignored)
                if (const engine::GameObject* o = h.Get()) {
                    if (Within(c.transform(), o) || (body && Within(body->transform(), o))) return true;
                }
            return false;
        };
        engine::RaycastHit hit;
        if (physics->SphereCast(pivot, radius, back, hit, wanted, layers, engine::QueryTriggerInteraction::Ignore, skip))
            clear = hit.distance;
    }
    clear = std::max(clear, floor);
    blocked_ = clear < wanted;
    if (reach_ < 0 || clear <= reach_ || easeOutSharpness <= 0)
        reach_ = clear;  // in at once
    else
        reach_ += (clear - reach_) * (1 - std::exp(-easeOutSharpness * std::max(dt, 0.0f)));
    reach_ = std::clamp(reach_, floor, wanted);
    return reach_;
}

}  // namespace platform::camera_rig
