// A rigid body: puts its object under the physics world's control. Its colliders are those on
// its object and below it in the hierarchy that no nearer Rigidbody claims; they move with it
// as one compound body, about the object's origin.
//
// A dynamic body (isKinematic false) is moved by the world: after each fixed step its object's
// transform, `velocity` and `angularVelocity` hold the new values. Setting any of them (or the
// transform) between steps takes effect at the next step; setting the transform teleports the
// body, keeping its velocity. A kinematic body follows its transform, pushes dynamic bodies
// and is not pushed back (its `velocity` fields are left as the game set them). A body takes
// part while enabled and its object active.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsSystem;
class Collider;
namespace detail {
struct PhysicsProxy;
struct PhysicsOps;
}

enum class ForceMode {
    Force,           // mass × distance / second², applied over the next step
    Acceleration,    // distance / second², over the next step, whatever the mass
    Impulse,         // mass × distance / second, at once at the next step
    VelocityChange,  // distance / second, at once at the next step, whatever the mass
};

class Rigidbody : public Component {
public:
    float mass = 1;
    // Fractions of the linear and angular velocity lost per second, 0..1.
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // No rotation from contacts, torques or angularVelocity (a character's upright body).
    bool freezeRotation = false;
    // World units per second.
    Vec3 velocity{};
    // Radians per second about the world axes.
    Vec3 angularVelocity{};

    // Adds a force or impulse through the body's centre for the next step.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Moves the body to `position` / `rotation` at the next step: a kinematic body sweeps
    // there (pushing what is in the way); a dynamic one is placed there.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    // A dynamic body at rest is put to sleep by the world; it wakes when touched, pushed, or
    // given a velocity, force or new place.
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() final;
    void OnDisable() final;
    ~Rigidbody() override;

private:
    friend class PhysicsSystem;
    friend struct detail::PhysicsOps;
    PhysicsSystem* system_ = nullptr;        // set while registered
    detail::PhysicsProxy* proxy_ = nullptr;  // its body in the physics world
    // Forces and impulses for the next step.
    Vec3 force_{}, torque_{}, impulse_{}, angularImpulse_{};
    Vec3 movePosition_{};
    Quat moveRotation_{};
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    bool wakeUp_ = false;
};

}  // namespace engine
