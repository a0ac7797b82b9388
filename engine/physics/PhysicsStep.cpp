// The fixed step: into Bullet, one step, back to the objects, then the contact and trigger
// notices.
#include "engine/physics/detail/PhysicsWorld.h"

#include "engine/core/GameObject.h"

namespace engine {

using detail::PhysicsProxy;
using detail::ProxyKind;

namespace detail {

// Carries what game code changed since the last step into Bullet. Changes are found by comparing
// the object with the values last exchanged (the synced and last fields), so an untouched body is
// not written to and can stay asleep. Must run before stepSimulation, on a body that is in the
// world.
void PhysicsOps::SyncBodyIn(PhysicsProxy& p, Vec3 gravity, detail::PhysicsWorld& w) {
    Rigidbody& rb = *p.body;
    Transform& t = rb.transform();
    btRigidBody& b = *p.rigid();
    // Requested moves are written to the transform first, so the pose comparison below picks them
    // up like any other move.
    if (rb.hasMovePosition_) {
        t.SetPosition(rb.movePosition_);
        rb.hasMovePosition_ = false;
    }
    if (rb.hasMoveRotation_) {
        SetWorldRotation(t, rb.moveRotation_);
        rb.hasMoveRotation_ = false;
    }
    if (rb.isKinematic != p.syncedKinematic) {
        // Bullet sorts bodies into static and moving ones when they are added.
        w.world.removeRigidBody(&b);
        ApplyBodyFlags(p, gravity);
        w.world.addRigidBody(&b);
        // Written without comparing: the synced velocity may equal the Rigidbody's while Bullet
        // still holds the one it derived from kinematic motion.
        if (!rb.isKinematic) {
            b.setLinearVelocity(detail::ToBt(rb.velocity));
            b.setAngularVelocity(detail::ToBt(rb.angularVelocity));
        }
    } else if (rb.useGravity != p.syncedGravity || rb.freezeRotation != p.syncedFreeze || rb.mass != p.syncedMass ||
               rb.drag != p.syncedDrag || rb.angularDrag != p.syncedAngularDrag) {
        ApplyBodyFlags(p, gravity);
    }
    Vec3 pos;
    Quat rot;
    detail::WorldPose(t, pos, rot);
    const bool moved = !(pos == p.lastPosition) || !(rot == p.lastRotation);
    if (rb.isKinematic) {
        // Bullet takes the kinematic body's velocity from the move between steps.
        if (moved) b.setWorldTransform(detail::Pose(pos, rot));
        p.lastPosition = pos;
        p.lastRotation = rot;
        // Forces gathered while kinematic are dropped, or they would all act at once when the body
        // turns dynamic.
        rb.force_ = rb.torque_ = rb.impulse_ = rb.angularImpulse_ = Vec3{};
        rb.wakeUp_ = false;
        return;
    }
    bool wake = rb.wakeUp_;
    if (moved) {
        b.setWorldTransform(detail::Pose(pos, rot));
        // The interpolation pose jumps along, so Bullet keeps no older pose for the body. The
        // kinematic branch leaves it behind on purpose, as its velocity is derived from the
        // difference.
        b.setInterpolationWorldTransform(b.getWorldTransform());
        p.lastPosition = pos;
        p.lastRotation = rot;
        wake = true;
    }
    if (!(rb.velocity == p.syncedVelocity)) {
        b.setLinearVelocity(detail::ToBt(rb.velocity));
        wake = true;
    }
    // Zeroed on the Rigidbody itself, so a spin set by game code does not show there while
    // rotation is frozen.
    if (rb.freezeRotation) rb.angularVelocity = Vec3{};
    if (!(rb.angularVelocity == p.syncedAngularVelocity)) {
        b.setAngularVelocity(detail::ToBt(rb.angularVelocity));
        wake = true;
    }
    const Vec3 zero{};
    if (!(rb.force_ == zero)) b.applyCentralForce(detail::ToBt(rb.force_)), wake = true;
    if (!(rb.torque_ == zero)) b.applyTorque(detail::ToBt(rb.torque_)), wake = true;
    if (!(rb.impulse_ == zero)) b.applyCentralImpulse(detail::ToBt(rb.impulse_)), wake = true;
    if (!(rb.angularImpulse_ == zero)) b.applyTorqueImpulse(detail::ToBt(rb.angularImpulse_)), wake = true;
    // Cleared once handed over, so each push counts for one step only.
    rb.force_ = rb.torque_ = rb.impulse_ = rb.angularImpulse_ = Vec3{};
    rb.wakeUp_ = false;
    // Setting a velocity or applying a force does not wake a sleeping Bullet body, so every change
    // above is gathered into this one call.
    if (wake) b.activate(true);
}

// Returns the step's result to the object and records the same values as last exchanged. The next
// SyncBodyIn then reacts only to changes made by others, not to Bullet's own motion.
static void SyncBodyOut(PhysicsProxy& p, detail::PhysicsWorld& w) {
    Rigidbody& rb = *p.body;
    Transform& t = rb.transform();
    const btRigidBody& b = *p.rigid();
    const btTransform& pose = b.getWorldTransform();
    t.SetPosition(detail::FromBt(pose.getOrigin()));
    SetWorldRotation(t, detail::FromBt(pose.getRotation()));
    // Read back: a child's local values may not give back exactly what was written.
    detail::WorldPose(t, p.lastPosition, p.lastRotation);
    rb.velocity = p.syncedVelocity = detail::FromBt(b.getLinearVelocity());
    rb.angularVelocity = p.syncedAngularVelocity = detail::FromBt(b.getAngularVelocity());
    // Raycasts before the next step see the body where it is now.
    if (b.isActive()) w.world.updateSingleAabb(p.object.get());
}

// One event between two proxies, held by id and not by pointer, so that a proxy removed by an
// earlier handler is found missing and not dereferenced.
struct Notice {
    enum class Kind { CollisionEnter, TriggerExit, TriggerEnter } kind;
    std::uint32_t a, b;
};

// The object that stands for a side of a pair (what the other side is told it touched).
static GameObject& FaceOf(const PhysicsProxy& p) {
    return p.kind == ProxyKind::Body ? p.body->gameObject() : p.collider->gameObject();
}

}  // namespace detail

void PhysicsSystem::OnFixedStep(World&, double dt) {
    auto& w = *impl_;
    detail::PhysicsOps::Reconcile(w, gravity_);

    // 1. Into Bullet.
    for (size_t i = 0, n = w.watched.size(); i < n; ++i) {
        // The transforms lie all over the heap: ask for one a few entries ahead.
        if (i + 8 < n) __builtin_prefetch(w.watched[i + 8].transform);
        detail::PhysicsWorld::Watch& e = w.watched[i];
        if (e.Unchanged()) continue;
        e.Snapshot();
        Vec3 pos;
        Quat rot;
        detail::WorldPose(*e.transform, pos, rot);
        if (pos == e.position && rot == e.rotation) continue;
        e.position = pos;
        e.rotation = rot;
        btCollisionObject& object = *e.proxy->object;
        // The stored offset is turned by the new rotation, so an off-centre shape swings around
        // its object's origin.
        object.setWorldTransform(detail::Pose(pos + rot * e.proxy->centerOffset, rot));
        w.world.updateSingleAabb(&object);
    }
    for (PhysicsProxy* p : w.bodyProxies)
        if (p->inWorld) detail::PhysicsOps::SyncBodyIn(*p, gravity_, w);

    // 2. One step of exactly dt.
    w.world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));

    // 3. Back to the objects.
    for (PhysicsProxy* p : w.bodyProxies)
        if (p->inWorld && p->dynamic()) detail::SyncBodyOut(*p, w);

    // 4. Pairs touching now: a pair starts when its points come within the slop and lasts
    // while Bullet keeps any point (so a resting contact does not flicker).
    std::vector<std::uint64_t> now;
    const int manifolds = w.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const PhysicsProxy* a = detail::ProxyOf(m->getBody0());
        const PhysicsProxy* b = detail::ProxyOf(m->getBody1());
        const std::uint64_t key = detail::PairKey(a->id, b->id);
        // Distances are negative where shapes overlap, so the smallest is the deepest point.
        float nearest = m->getContactPoint(0).getDistance();
        for (int k = 1; k < n; ++k) nearest = std::min(nearest, m->getContactPoint(k).getDistance());
        // The search needs touching to be sorted, which holds because it is the previous step's
        // sorted list.
        if (nearest <= detail::kTouchSlop || std::binary_search(w.touching.begin(), w.touching.end(), key)) now.push_back(key);
    }
    std::sort(now.begin(), now.end());
    // One pair can have several manifolds, and each may have added the same key.
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<detail::Notice> notices;
    std::vector<detail::Notice> exits, triggerEnters;
    // True for a pair with a side whose body was rebuilt since the last step. Find is not checked
    // for null here or in isTrigger, so touching may hold only ids of proxies that still exist.
    auto silentEnd = [&](std::uint64_t key) {
        return w.anyRebuilt && (w.Find(std::uint32_t(key >> 32))->rebuilt || w.Find(std::uint32_t(key))->rebuilt);
    };
    auto isTrigger = [&](std::uint64_t key) {
        const PhysicsProxy* a = w.Find(std::uint32_t(key >> 32));
        const PhysicsProxy* b = w.Find(std::uint32_t(key));
        return a->kind == ProxyKind::Trigger || b->kind == ProxyKind::Trigger;
    };
    {
        // Walks both sorted lists side by side. With touching {3, 5} and now {5, 8}, key 3 has
        // ended, 5 goes on without a notice and 8 has begun. The end of a solid contact raises
        // nothing.
        size_t i = 0, j = 0;
        while (i < w.touching.size() || j < now.size()) {
            if (j == now.size() || (i < w.touching.size() && w.touching[i] < now[j])) {
                const std::uint64_t k = w.touching[i++];
                if (isTrigger(k) && !silentEnd(k)) exits.push_back({detail::Notice::Kind::TriggerExit, std::uint32_t(k >> 32), std::uint32_t(k)});
            } else if (i == w.touching.size() || now[j] < w.touching[i]) {
                const std::uint64_t k = now[j++];
                if (isTrigger(k)) triggerEnters.push_back({detail::Notice::Kind::TriggerEnter, std::uint32_t(k >> 32), std::uint32_t(k)});
                else notices.push_back({detail::Notice::Kind::CollisionEnter, std::uint32_t(k >> 32), std::uint32_t(k)});
            } else {
                ++i, ++j;
            }
        }
    }
    w.touching = std::move(now);
    if (w.anyRebuilt) {
        // The marks serve one comparison only; left set, they would also silence later exits.
        for (auto& p : w.proxies) p->rebuilt = false;
        w.anyRebuilt = false;
    }
    if (notices.empty() && exits.empty() && triggerEnters.empty()) return;
    // The order of delivery is collision enters, trigger exits, trigger enters, so an object
    // passing from one trigger to another hears of leaving before entering.
    notices.insert(notices.end(), exits.begin(), exits.end());
    notices.insert(notices.end(), triggerEnters.begin(), triggerEnters.end());

    // 5. Notices. A handler may disable, deactivate or destroy anything, add colliders or cast
    // rays: each notice checks that both sides are still in the world before each call.
    for (const detail::Notice& n : notices) {
        // Each side is told in turn about the other. The proxies are looked up again for the
        // second side, because a handler on the first may have removed either; then the rest of
        // the notice is dropped.
        for (int side = 0; side < 2; ++side) {
            PhysicsProxy* self = w.Find(side == 0 ? n.a : n.b);
            PhysicsProxy* other = w.Find(side == 0 ? n.b : n.a);
            if (!self || !other) break;
            Handle<GameObject> otherObject(&detail::FaceOf(*other));
            std::vector<Handle<GameObject>> receivers{Handle<GameObject>(&detail::FaceOf(*self))};
            // A trigger on a child object also reports to its body's object. The object comparison
            // prevents a double call when both are the same.
            if (self->kind == ProxyKind::Trigger && self->body && &self->body->gameObject() != &self->collider->gameObject())
                receivers.emplace_back(&self->body->gameObject());
            // Ids are copied because self and other may dangle once a handler has run; the loops
            // below use only ids and handles.
            const std::uint32_t selfId = self->id, otherId = other->id;
            for (const Handle<GameObject>& r : receivers) {
                GameObject* receiver = r.Get();
                if (!receiver) continue;
                std::vector<Handle<Component>> targets;
                // The components are copied as handles first, since a handler may add or remove
                // components and upset a direct walk over the list.
                for (const auto& c : receiver->components()) targets.emplace_back(c.get());
                for (const Handle<Component>& h : targets) {
                    Component* c = h.Get();
                    GameObject* o = otherObject.Get();
                    // Checked before each call, so a component destroyed by the handler before it,
                    // or a pair that lost a side, is passed over.
                    if (!c || !o || !w.Find(selfId) || !w.Find(otherId)) continue;
                    if (!c->isActiveAndEnabled()) continue;
                    switch (n.kind) {
                        case detail::Notice::Kind::CollisionEnter:
                            CallStep(*c, "OnCollisionEnter", [c, o] { c->OnCollisionEnter(*o); });
                            break;
                        case detail::Notice::Kind::TriggerExit:
                            CallStep(*c, "OnTriggerExit", [c, o] { c->OnTriggerExit(*o); });
                            break;
                        case detail::Notice::Kind::TriggerEnter:
                            CallStep(*c, "OnTriggerEnter", [c, o] { c->OnTriggerEnter(*o); });
                            break;
                    }
                }
            }
        }
    }
}

}  // namespace engine
