// A capsule collider: a cylinder with half-sphere caps along one of the object's axes.
// `height` is measured end to end, caps included; a height below 2 × radius makes a sphere.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    float radius = 0.5f;
    float height = 2;
    Direction direction = Direction::Y;

    detail::ShapeDesc shape() const override;
};

}  // namespace engine
