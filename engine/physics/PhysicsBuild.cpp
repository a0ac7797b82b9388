// Bringing registered colliders and bodies into the Bullet world: static colliders and
// triggers as collision objects of their own, a Rigidbody's solid colliders as one body.
#include "engine/physics/detail/PhysicsWorld.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

using detail::PhysicsProxy;
using detail::ProxyKind;

namespace detail {

// The world pose of a collider's shape: its object's pose moved by the scaled centre.
static void ColliderPose(const Collider& c, Vec3& position, Quat& rotation, Vec3& centerOffset) {
    const Transform& t = c.transform();
    detail::WorldPose(t, position, rotation);
    // The offset carries the object's scale but not its rotation: a centre of (0, 1, 0) under
    // scale (1, 2, 1) gives (0, 2, 0). position stays the object's own, so callers place the shape
    // at position + rotation * offset, and a later turn needs no new offset.
    centerOffset = c.center.Scale(LossyScale(t));
}

void PhysicsOps::AddStaticOrTrigger(detail::PhysicsWorld& w, Collider& c, Rigidbody* owner) {
    PhysicsProxy& p = w.NewProxy(c.isTrigger ? ProxyKind::Trigger : ProxyKind::Static);
    p.collider = &c;
    // The owner is kept so that Unregister(Rigidbody&) can find the body's triggers and
    // OnFixedStep can notify the body's object as well.
    p.body = c.isTrigger ? owner : nullptr;
    p.layer = std::clamp(c.gameObject().layer, 0, kLayerCount - 1);
    p.shape = detail::MakeShape(c);
    Vec3 position;
    Quat rotation;
    ColliderPose(c, position, rotation, p.centerOffset);
    w.watched.push_back({&c.transform(), &p, position, rotation, {}, 0});
    w.watched.back().Snapshot();
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    p.object->setUserPointer(&p);
    p.object->setWorldTransform(detail::Pose(position + rotation * p.centerOffset, rotation));
    if (p.kind == ProxyKind::Static) {
        p.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        p.object->setActivationState(ISLAND_SLEEPING);
    } else {
        // Not static, so that kinematic bodies and sleeping neighbours still meet it.
        p.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        p.object->setActivationState(DISABLE_DEACTIVATION);
    }
    w.world.addCollisionObject(p.object.get());
    p.inWorld = true;
    c.proxy_ = &p;
}

// The synced fields take the raw settings, not the corrected ones, so SyncBodyIn does not see a
// mass of -1, simulated as 1, as a change in every step. The shape and parts must be current
// before the call, because flags and inertia come from them.
void ApplyBodyFlags(PhysicsProxy& p, Vec3 gravity) {
    btRigidBody& b = *p.rigid();
    const Rigidbody& rb = *p.body;
    p.syncedKinematic = rb.isKinematic;
    p.syncedGravity = rb.useGravity;
    p.syncedFreeze = rb.freezeRotation;
    p.syncedDrag = rb.drag;
    p.syncedAngularDrag = rb.angularDrag;
    p.syncedMass = rb.mass;
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("Physics: Rigidbody on '" + rb.gameObject().name() + "' has a mass of zero or less; using 1");
        mass = 1;
    }
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (p.parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rb.isKinematic) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0, btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // A body without colliders has an empty shape that supplies no inertia, so a small one is
        // made up: mass 2 gives 0.2 on each axis. With zero inertia, torques would not turn the
        // body.
        if (p.parts.empty()) inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        else p.shape->calculateLocalInertia(mass, inertia);
        b.setMassProps(mass, inertia);
        // Forced, because setActivationState does not leave DISABLE_DEACTIVATION, and a body that
        // was kinematic could then never fall asleep.
        b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    b.updateInertiaTensor();
    b.setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
    b.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    if (rb.useGravity) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(detail::ToBt(gravity));
    } else {
        // Without the flag, Bullet would overwrite the zero set here when the body is added or the
        // world's gravity changes.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
}

// (Re)builds a body's shape from its parts and puts it in the world.
static void BuildBody(detail::PhysicsWorld& w, PhysicsProxy& p, Vec3 gravity) {
    Rigidbody& rb = *p.body;
    const Transform& t = rb.transform();
    // A body already in the world is taken out before its shape changes, which drops the pairs and
    // contacts Bullet cached for the old shape. The rebuilt marks let the next OnFixedStep end
    // this body's trigger pairs without an exit notice.
    if (p.inWorld) {
        w.world.removeRigidBody(p.rigid());
        p.inWorld = false;
        p.rebuilt = true;
        w.anyRebuilt = true;
    }
    Vec3 bodyPos;
    Quat bodyRot;
    detail::WorldPose(t, bodyPos, bodyRot);
    const Quat bodyInv = bodyRot.Inverse();
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    p.compound = false;
    if (p.parts.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else if (p.parts.size() == 1 && &p.parts[0]->gameObject() == &rb.gameObject() && p.parts[0]->center == Vec3{}) {
        shape = detail::MakeShape(*p.parts[0]);
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(p.parts.size()));
        // Children go in by the order of parts, and HitCollider relies on that: it takes the child
        // index Bullet reports as an index into parts.
        for (Collider* c : p.parts) {
            Vec3 pos, offset;
            Quat rot;
            ColliderPose(*c, pos, rot, offset);
            const Vec3 worldCenter = pos + rot * offset;
            children.push_back(detail::MakeShape(*c));
            // The child's pose is relative to the body: with an unrotated body at (10, 0, 0) and a
            // shape centre at (10, 1, 0), the child sits at (0, 1, 0).
            compound->addChildShape(detail::Pose(bodyInv * (worldCenter - bodyPos), bodyInv * rot), children.back().get());
        }
        shape = std::move(compound);
        p.compound = true;
    }
    if (!p.object) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get());
        auto body = std::make_unique<btRigidBody>(info);
        body->setUserPointer(&p);
        body->setWorldTransform(detail::Pose(bodyPos, bodyRot));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->setLinearVelocity(detail::ToBt(rb.velocity));
        body->setAngularVelocity(detail::ToBt(rb.angularVelocity));
        p.syncedVelocity = rb.velocity;
        p.syncedAngularVelocity = rb.angularVelocity;
        p.lastPosition = bodyPos;
        p.lastRotation = bodyRot;
        p.object = std::move(body);
    } else {
        p.rigid()->setCollisionShape(shape.get());
    }
    p.shape = std::move(shape);  // the old shape goes after the body stopped using it
    // Replaced after the compound, which points at its children without owning them.
    p.childShapes = std::move(children);
    p.layer = std::clamp(rb.gameObject().layer, 0, kLayerCount - 1);
    p.partsDirty = false;
    // Must come before addRigidBody, which files the body as static or moving by the flags set
    // here.
    ApplyBodyFlags(p, gravity);
    w.world.addRigidBody(p.rigid());
    p.inWorld = true;
}

// A solid collider with an owner is only listed and marked here, so several changes to one body
// cost a single BuildBody at the end of Reconcile. The owner must already have its proxy.
void PhysicsOps::Bind(detail::PhysicsWorld& w, Collider& c, Rigidbody* owner) {
    c.bound_ = true;
    c.boundBody_ = owner;
    if (c.isTrigger || !owner) {
        AddStaticOrTrigger(w, c, owner);
        return;
    }
    PhysicsProxy& p = *owner->proxy_;
    p.parts.push_back(&c);
    p.partsDirty = true;
    w.shapesDirty = true;
    c.proxy_ = &p;
}

void PhysicsOps::UnbindCollider(detail::PhysicsWorld& w, Collider& c) {
    if (!c.bound_) return;
    PhysicsProxy* p = c.proxy_;
    if (p->kind == ProxyKind::Body) {
        std::erase(p->parts, &c);
        p->partsDirty = true;
        w.shapesDirty = true;
    } else {
        w.RemoveProxy(*p);
    }
    c.proxy_ = nullptr;
    c.boundBody_ = nullptr;
    c.bound_ = false;
}

}  // namespace detail

// Brings what registered since the last call into the Bullet world.
void detail::PhysicsOps::Reconcile(detail::PhysicsWorld& w, Vec3 gravity) {
    if (w.pending.empty() && !w.rebindAll && !w.shapesDirty) return;
    // Body proxies come first because Bind dereferences the owner's. Each starts dirty, so a body
    // without colliders is built too.
    for (Rigidbody* rb : w.bodies)
        if (!rb->proxy_) {
            PhysicsProxy& p = w.NewProxy(ProxyKind::Body);
            p.body = rb;
            p.partsDirty = true;
            rb->proxy_ = &p;
            w.shapesDirty = true;
        }
    if (w.rebindAll) {
        // A new body may take over colliders that were static or part of another body, so all are
        // checked again. Waiting colliders are in this list as well, which is why pending needs no
        // pass of its own here.
        for (Collider* c : w.colliders) {
            Rigidbody* owner = w.FindBody(*c);
            // bound_ is tested too, because a waiting collider has a null boundBody_ and would
            // otherwise pass for a static one already in place.
            if (c->bound_ && c->boundBody_ == owner) continue;
            UnbindCollider(w, *c);
            Bind(w, *c, owner);
        }
        w.rebindAll = false;
    } else {
        for (Collider* c : w.pending)
            if (!c->bound_) Bind(w, *c, w.FindBody(*c));
    }
    w.pending.clear();
    if (w.shapesDirty) {
        // In id order, so bodies enter Bullet in the order they were created.
        std::vector<PhysicsProxy*> dirty;
        for (auto& p : w.proxies)
            if (p->kind == ProxyKind::Body && p->partsDirty) dirty.push_back(p.get());
        for (PhysicsProxy* p : dirty) BuildBody(w, *p, gravity);
        w.shapesDirty = false;
    }
}

}  // namespace engine
