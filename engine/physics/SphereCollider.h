// A sphere collider. A non-uniform object scale scales the radius by its largest axis.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

    detail::ShapeDesc shape() const override;
};

}  // namespace engine
