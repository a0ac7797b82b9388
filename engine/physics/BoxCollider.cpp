/*
 * Describes the box by half its size per axis, ignoring sign: -2 gives 1.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace engine {

detail::ShapeDesc BoxCollider::shape() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Box;
    d.halfExtents = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    return d;
}

}  // namespace engine
