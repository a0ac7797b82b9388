/*
 * Derives the view from the target's current transform; each LateUpdate then poses the map's own
 * object from that same view.
 */
#include "platform/minimap/Minimap.h"

#include <cmath>

namespace platform::minimap {

using engine::Quat;
using engine::Vec3;

namespace {
constexpr float kDegreesPerRadian = 57.29577951f;
}

// At yaw 90, Direction turns world +X into (0, 1), the picture's up.
MapView::Turn MapView::turn() const {
    const float a = yawDegrees / kDegreesPerRadian;
    return {centre, std::cos(a), std::sin(a)};
}

MapView Minimap::view() const {
    MapView v;
    v.halfHeight = viewSize;
    const engine::GameObject* target = target_.Get();
    if (!target) {
        v.centre = transform().position();
        return v;
    }
    v.centre = target->transform().position();
    if (rotateWithTarget) {
        const Vec3 f = target->transform().rotation() * Vec3{0, 0, 1};
        // A target facing straight up or down has no heading, so yaw stays 0.
        if (std::fabs(f.x) + std::fabs(f.z) > 1e-6f) v.yawDegrees = std::atan2(f.x, f.z) * kDegreesPerRadian;
    }
    return v;
}

void Minimap::LateUpdate() {
    if (!target_.Get()) return;
    const MapView v = view();
    auto& tr = transform();
    tr.SetPosition(v.centre + Vec3{0, height, 0});
    // Looking down, the top of the view towards the target's heading.
    const Quat down = Quat::Euler(0, v.yawDegrees, 0) * Quat::Euler(90, 0, 0);
    // Cancels the parent's rotation, so the world rotation is `down` even under a turned parent.
    tr.localRotation = tr.parent() ? tr.parent()->rotation().Inverse() * down : down;
}

}  // namespace platform::minimap
