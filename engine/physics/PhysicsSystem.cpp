/*
 * Keeps the register of colliders and bodies, the layer names and collision masks, and the gravity
 * of one world. Registering does no Bullet work: it adds to lists and sets marks that Reconcile
 * works off at the next fixed step or query. Leaving is immediate, so no list or proxy keeps a
 * pointer to a component that is gone. Colliders freed by a departing body go back to the pending
 * list and are bound anew by the same path.
 */
#include "engine/physics/PhysicsSystem.h"

#include <cassert>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

using detail::PhysicsProxy;
using detail::ProxyKind;

// ---------------------------------------------------------------- set-up

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

PhysicsSystem::PhysicsSystem(World& world) : world_(&world), layerNames_(kLayerCount) {
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[kIgnoreRaycastLayer] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
    for (LayerMask& m : layerCollides_) m = kAllLayers;
    impl_ = std::make_unique<detail::PhysicsWorld>(layerCollides_);
    impl_->world.setGravity(detail::ToBt(gravity_));
}

PhysicsSystem::~PhysicsSystem() {
    // Components that outlive the system (a system removed before its world's objects) must
    // not call back into it.
    for (Collider* c : impl_->colliders) {
        c->system_ = nullptr;
        c->proxy_ = nullptr;
        c->bound_ = false;
        c->boundBody_ = nullptr;
    }
    for (Rigidbody* rb : impl_->bodies) {
        rb->system_ = nullptr;
        rb->proxy_ = nullptr;
    }
}

PhysicsSystem* PhysicsSystem::Of(World& world) {
    if (auto* p = world.GetSystem<PhysicsSystem>()) return p;
    // Shared by all worlds, so the error appears once per run.
    static bool told = false;
    if (!told) Log::Error("Physics: the world has no PhysicsSystem; colliders and bodies take no part in physics");
    told = true;
    return nullptr;
}

// Goes by syncedGravity, the setting Bullet currently runs with; a change of useGravity since then
// is applied by SyncBodyIn.
void PhysicsSystem::SetGravity(Vec3 gravity) {
    gravity_ = gravity;
    impl_->world.setGravity(detail::ToBt(gravity));
    // Bullet gives the new gravity to awake bodies only; sleeping ones would wake with the old.
    for (PhysicsProxy* p : impl_->bodyProxies)
        if (p->object) p->rigid()->setGravity(p->syncedGravity ? detail::ToBt(gravity) : btVector3(0, 0, 0));
}

// ---------------------------------------------------------------- layers

void PhysicsSystem::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("Physics: layer " + std::to_string(layer) + " is out of range 0..31; name '" + name + "' ignored");
        return;
    }
    layerNames_[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& PhysicsSystem::LayerToName(int layer) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return layer >= 0 && layer < kLayerCount ? layerNames_[static_cast<size_t>(layer)] : kNone;
}

int PhysicsSystem::NameToLayer(std::string_view name) const {
    // Unnamed layers hold an empty string, so an empty name would otherwise match the first of
    // them. Of layers sharing a name, the lowest is found.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

// Unknown names add nothing. "Water" and "UI", with the names set at construction, give bits 4 and
// 5: 16 + 32 = 48.
LayerMask PhysicsSystem::GetMask(std::initializer_list<std::string_view> names) const {
    LayerMask m = 0;
    for (std::string_view n : names)
        if (int l = NameToLayer(n); l >= 0) m |= LayerMask{1} << l;
    return m;
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Error("Physics: IgnoreLayerCollision(" + std::to_string(a) + ", " + std::to_string(b) + ") names a layer out of range 0..31");
        return;
    }
    // Set in both rows to keep the table symmetric; GetIgnoreLayerCollision reads only the row of
    // its first argument.
    auto set = [ignore](LayerMask& m, int bit) { m = ignore ? (m & ~(LayerMask{1} << bit)) : (m | (LayerMask{1} << bit)); };
    set(layerCollides_[a], b);
    set(layerCollides_[b], a);
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return !(layerCollides_[a] & (LayerMask{1} << b));
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Register(Collider& c) {
    assert(!c.system_ && "a collider registers once, in OnEnable");
    c.system_ = this;
    impl_->colliders.push_back(&c);
    impl_->pending.push_back(&c);
}

// The collider is erased from pending as well, since it may leave before any Reconcile has bound
// it. In that case UnbindCollider does nothing.
void PhysicsSystem::Unregister(Collider& c) {
    if (c.system_ != this) return;
    auto& w = *impl_;
    std::erase(w.colliders, &c);
    std::erase(w.pending, &c);
    detail::PhysicsOps::UnbindCollider(w, c);
    c.system_ = nullptr;
}

// The collider waits in pending afterwards and is out of the Bullet world until the next step or
// query.
void PhysicsSystem::Rebuild(Collider& c) {
    if (c.system_ != this) return;
    Unregister(c);
    Register(c);
}

void PhysicsSystem::Register(Rigidbody& rb) {
    assert(!rb.system_ && "a rigidbody registers once, in OnEnable");
    rb.system_ = this;
    impl_->bodies.push_back(&rb);
    // The new body may lie above colliders that are already bound, so the pending list alone would
    // not be enough.
    impl_->rebindAll = true;
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
    if (rb.system_ != this) return;
    auto& w = *impl_;
    std::erase(w.bodies, &rb);
    // Its colliders go back to wait for a body (or none) at the next step.
    auto release = [&](Collider& c) {
        c.proxy_ = nullptr;
        c.boundBody_ = nullptr;
        c.bound_ = false;
        w.pending.push_back(&c);
    };
    if (PhysicsProxy* p = rb.proxy_) {
        for (Collider* c : p->parts) release(*c);
        p->parts.clear();
        w.RemoveProxy(*p);
    }
    // Collected first, because removing proxies while walking w.proxies would disturb the loop.
    std::vector<PhysicsProxy*> triggers;
    for (auto& p : w.proxies)
        if (p->kind == ProxyKind::Trigger && p->body == &rb) triggers.push_back(p.get());
    for (PhysicsProxy* t : triggers) {
        // Read before RemoveProxy, after which the proxy may no longer be used.
        Collider* c = t->collider;
        w.RemoveProxy(*t);
        release(*c);
    }
    rb.system_ = nullptr;
    rb.proxy_ = nullptr;
}

Rigidbody* PhysicsSystem::AttachedRigidbody(const Collider& c) const {
    if (c.system_ != this) return nullptr;
    // Asks FindBody, as boundBody_ is still null while the collider waits in pending.
    return impl_->FindBody(c);
}

// A body not yet built counts as awake, and so does a kinematic one, which ApplyBodyFlags holds at
// DISABLE_DEACTIVATION.
bool PhysicsSystem::IsSleeping(const Rigidbody& rb) const {
    const PhysicsProxy* p = rb.proxy_;
    return p && p->object && p->object->getActivationState() == ISLAND_SLEEPING;
}

int PhysicsSystem::bodyCount() const {
    int n = 0;
    for (auto& p : impl_->proxies) n += p->kind == ProxyKind::Body && p->inWorld;
    return n;
}

// Triggers are counted too, including those that belong to a body; colliders still pending are
// not.
int PhysicsSystem::staticColliderCount() const {
    int n = 0;
    for (auto& p : impl_->proxies) n += p->kind != ProxyKind::Body && p->inWorld;
    return n;
}

}  // namespace engine
