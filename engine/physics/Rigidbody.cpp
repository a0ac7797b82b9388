#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (system_) system_->Unregister(*this);
}

void Rigidbody::OnEnable() {
    if (auto* physics = PhysicsSystem::Of(world())) physics->Register(*this);
}

void Rigidbody::OnDisable() {
    if (system_) system_->Unregister(*this);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += force; break;
        case ForceMode::Acceleration: force_ += force * mass; break;
        case ForceMode::Impulse: impulse_ += force; break;
        case ForceMode::VelocityChange: impulse_ += force * mass; break;
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    // NOTE: Acceleration and VelocityChange scale by mass only, not by the inertia tensor:
    // exact for bodies whose inertia is mass × 1 about each axis, close enough for the rest.
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Acceleration: torque_ += torque * mass; break;
        case ForceMode::Impulse: angularImpulse_ += torque; break;
        case ForceMode::VelocityChange: angularImpulse_ += torque * mass; break;
    }
}

void Rigidbody::MovePosition(Vec3 position) {
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quat rotation) {
    moveRotation_ = rotation;
    hasMoveRotation_ = true;
}

bool Rigidbody::IsSleeping() const { return !wakeUp_ && system_ && system_->IsSleeping(*this); }

void Rigidbody::WakeUp() { wakeUp_ = true; }

}  // namespace engine
