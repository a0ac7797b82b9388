/*
 * Turns a sphere cast into an eased camera distance. Reach asks ClearDistance for the free length,
 * raises it to a floor, then moves the remembered reach_ towards it. That memory carries between
 * calls, so one instance should serve one camera, called once a frame.
 */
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

float CameraClearance::ClearDistance(engine::PhysicsSystem* physics, engine::Vec3 from, engine::Vec3 direction, float wanted,
                                     const engine::GameObject* followed) const {
    if (!physics || wanted <= 0) return wanted;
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
    if (physics->SphereCast(from, radius, direction, hit, wanted, layers, engine::QueryTriggerInteraction::Ignore, skip))
        return hit.distance;
    return wanted;
}

float CameraClearance::Reach(engine::PhysicsSystem* physics, engine::Vec3 pivot, engine::Vec3 back, float wanted,
                             const engine::GameObject* followed, float dt) {
    // Capped at wanted so the clamp below keeps its bounds in order: minDistance 0.8 with wanted
    // 0.5 gives 0.5.
    const float floor = std::min(std::max(minDistance, 0.0f), wanted);
    float clear = ClearDistance(physics, pivot, back, wanted, followed);
    clear = std::max(clear, floor);
    // Compares the clearance before easing, so this turns false while reach_ is still easing out.
    blocked_ = clear < wanted;
    // A negative reach_ means no earlier distance. Otherwise, at sharpness 4 and dt 0.1, 2 moves
    // about 33% towards 5, to 2.99.
    if (reach_ < 0 || clear <= reach_ || easeOutSharpness <= 0)
        reach_ = clear;  // in at once
    else
        reach_ += (clear - reach_) * (1 - std::exp(-easeOutSharpness * std::max(dt, 0.0f)));
    // Lifts an old reach_ when the floor has risen since the last call.
    reach_ = std::clamp(reach_, floor, wanted);
    return reach_;
}

}  // namespace platform::camera_rig
