// Base of the collider components: the shape of an object for the physics world. A collider
// on an object with a Rigidbody, or below one in the hierarchy, is part of that body (several
// colliders under one Rigidbody make one compound body); a collider with no Rigidbody above it
// is static. A trigger collider takes no part in contacts: bodies pass through it, and it
// reports OnTriggerEnter / OnTriggerExit instead.
//
// A collider takes part while it is enabled and its object active. Its shape values (center,
// size, isTrigger, the object's scale, its place relative to its body) are read when it joins
// the physics world; after changing them call Rebuild().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

namespace detail {
struct PhysicsProxy;
struct PhysicsOps;

// The shape of a collider in its object's space, before the object's scale.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
    float radius = 0.5f;                  // Sphere, Capsule
    float height = 2;                     // Capsule: end to end, caps included
    int axis = 1;                         // Capsule: 0 x, 1 y, 2 z
};
}  // namespace detail

class Collider : public Component {
public:
    // The shape's centre in the object's space.
    Vec3 center{};
    bool isTrigger = false;

    // The Rigidbody this collider is part of, or null when it is static or not in the world.
    Rigidbody* attachedRigidbody() const;
    // Takes the current shape values into the physics world. Contacts and trigger overlaps of
    // this collider start afresh (enter notices are raised again for what still touches).
    void Rebuild();

    // The shape, before the object's scale.
    virtual detail::ShapeDesc shape() const = 0;

    void OnEnable() final;
    void OnDisable() final;
    ~Collider() override;

private:
    friend class PhysicsSystem;
    friend struct detail::PhysicsOps;
    PhysicsSystem* system_ = nullptr;         // set while registered
    detail::PhysicsProxy* proxy_ = nullptr;   // its own (static, trigger) or its body's
    Rigidbody* boundBody_ = nullptr;          // the body it was built into, or null
    bool bound_ = false;
};

}  // namespace engine
