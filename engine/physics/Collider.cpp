/*
 * Registers a collider with its world's physics system when enabled and unregisters it when
 * disabled or destroyed; while system_ is null, Rebuild does nothing and attachedRigidbody returns
 * null.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine {

Collider::~Collider() {
    if (system_) system_->Unregister(*this);
}

void Collider::OnEnable() {
    if (auto* physics = PhysicsSystem::Of(world())) physics->Register(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return system_ ? system_->AttachedRigidbody(*this) : nullptr; }

void Collider::Rebuild() {
    if (system_) system_->Rebuild(*this);
}

}  // namespace engine
