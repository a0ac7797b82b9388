/*
 * Describes a sphere collider's shape from its radius.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace engine {

detail::ShapeDesc SphereCollider::shape() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Sphere;
    // A radius of -0.5 gives 0.5.
    d.radius = std::fabs(radius);
    return d;
}

}  // namespace engine
