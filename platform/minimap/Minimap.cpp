/*
 * Recomputes its own pose from the target's current one on each LateUpdate; without a target the
 * last pose stays.
 */
#include "platform/minimap/Minimap.h"

#include <cmath>

namespace platform::minimap {

using engine::Quat;
using engine::Vec3;

void Minimap::LateUpdate() {
    engine::GameObject* target = target_.Get();
    if (!target) return;
    auto& tr = transform();
    tr.SetPosition(target->transform().position() + Vec3{0, height, 0});
    float yaw = 0;
    if (rotateWithTarget) {
        const Vec3 f = target->transform().rotation() * Vec3{0, 0, 1};
        // Facing straight up or down gives no ground heading, so yaw stays 0; facing +X gives 90.
        if (std::fabs(f.x) + std::fabs(f.z) > 1e-6f) yaw = std::atan2(f.x, f.z) * 57.29577951f;
    }
    // Looking down, the top of the view towards the target's heading.
    const Quat down = Quat::Euler(0, yaw, 0) * Quat::Euler(90, 0, 0);
    tr.localRotation = tr.parent() ? tr.parent()->rotation().Inverse() * down : down;
}

}  // namespace platform::minimap
