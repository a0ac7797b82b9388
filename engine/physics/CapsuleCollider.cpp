/*
 * Describes the capsule with lengths made positive; Direction's values must match ShapeDesc's axis
 * numbers.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

namespace engine {

detail::ShapeDesc CapsuleCollider::shape() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Capsule;
    d.radius = std::fabs(radius);
    d.height = std::fabs(height);
    d.axis = static_cast<int>(direction);
    return d;
}

}  // namespace engine
