// A box collider: `size` is the box's extent along the object's axes.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    Vec3 size{1, 1, 1};

    detail::ShapeDesc shape() const override;
};

}  // namespace engine
