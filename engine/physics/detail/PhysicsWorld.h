// The physics system's inside, shared by its parts (PhysicsSystem.cpp: set-up, layers and
// registration; PhysicsShapes.cpp: Bullet shapes of colliders; PhysicsBuild.cpp: bringing
// colliders and bodies into the Bullet world; PhysicsStep.cpp: the fixed step and its notices;
// PhysicsQueries.cpp: raycasts). Only those files include it: Bullet stays out of every public
// header.
#pragma once

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace detail {

enum class ProxyKind { Static, Trigger, Body };

// One Bullet collision object: a static collider, a trigger, or a Rigidbody with its solid
// colliders.
struct PhysicsProxy {
    std::uint32_t id = 0;  // in order of creation; orders pairs and notices
    ProxyKind kind = ProxyKind::Static;
    Collider* collider = nullptr;  // Static, Trigger
    Rigidbody* body = nullptr;     // Body; for a Trigger, the body it moves with (or null)
    std::vector<Collider*> parts;  // Body: its solid colliders, in the compound's child order
    bool compound = false;         // Body: `shape` is a btCompoundShape over `parts`
    bool partsDirty = false;       // Body: the shape must be rebuilt from `parts`
    int layer = 0;                 // read when it joined: filters pairs
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for a Body
    bool inWorld = false;
    // Body: rebuilt before this step; the pairs it no longer has end without an exit notice,
    // as when a collider leaves the world.
    bool rebuilt = false;

    // Body: the transform's pose last read or written, to see when the game moved it.
    Vec3 lastPosition{};
    Quat lastRotation{};
    Vec3 centerOffset{};  // Static, Trigger: the shape's centre in the object's space, scaled

    // Body: the Rigidbody values the Bullet body was last given.
    Vec3 syncedVelocity{}, syncedAngularVelocity{};
    float syncedMass = 0, syncedDrag = 0, syncedAngularDrag = 0;
    bool syncedKinematic = false, syncedGravity = true, syncedFreeze = false;

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
    bool dynamic() const { return kind == ProxyKind::Body && !syncedKinematic; }
    bool solid() const { return kind == ProxyKind::Static || (kind == ProxyKind::Body && !parts.empty()); }
};

class PhysicsWorld;

// The steps that reach into the components' links to the physics world.
struct PhysicsOps {
    static void Reconcile(PhysicsWorld& w, Vec3 gravity);
    static void AddStaticOrTrigger(PhysicsWorld& w, Collider& c, Rigidbody* owner);
    static void Bind(PhysicsWorld& w, Collider& c, Rigidbody* owner);
    static void UnbindCollider(PhysicsWorld& w, Collider& c);
    static void SyncBodyIn(PhysicsProxy& p, Vec3 gravity, PhysicsWorld& w);
};

// Gives a Bullet body its Rigidbody's kind, mass, damping, rotation lock and gravity, and
// remembers the values given.
void ApplyBodyFlags(PhysicsProxy& p, Vec3 gravity);

// A Bullet shape of the collider at its object's scale (sizes of zero or less are logged once
// and made 1 mm).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c);

inline constexpr float kTouchSlop = 0.005f;  // contact points nearer than this start a contact

inline PhysicsProxy* ProxyOf(const btCollisionObject* o) { return static_cast<PhysicsProxy*>(o->getUserPointer()); }

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

inline Vec3 LossyScale(const Transform& t) {
    Vec3 s{1, 1, 1};
    for (const Transform* p = &t; p; p = p->parent()) s = s.Scale(p->localScale);
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The world position and rotation of `t`, in one walk up its parents: the same values as
// Transform::position() and rotation(), at a fraction of the cost (those walk the chain again
// at every level). Every comparison of poses in the physics system uses this one function.
inline void WorldPose(const Transform& t, Vec3& position, Quat& rotation) {
    constexpr int kMaxDepth = 32;
    const Transform* chain[kMaxDepth];
    int n = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (n == kMaxDepth) {
            position = t.position();
            rotation = t.rotation();
            return;
        }
        chain[n++] = p;
    }
    const Transform* root = chain[n - 1];
    Vec3 pos = root->localPosition, scale = root->localScale;
    Quat rot = root->localRotation;
    for (int i = n - 2; i >= 0; --i) {
        const Transform* c = chain[i];
        pos = pos + rot * c->localPosition.Scale(scale);
        rot = rot * c->localRotation;
        scale = scale.Scale(c->localScale);
    }
    position = pos;
    rotation = rot;
}

// Sets the world rotation of `t`.
inline void SetWorldRotation(Transform& t, Quat world) {
    t.localRotation = t.parent() ? t.parent()->rotation().Inverse() * world : world;
}

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t{a} << 32) | b;
}

// Decides which pairs of collision objects Bullet examines at all.
struct PairFilter final : btOverlapFilterCallback {
    const LayerMask* layerCollides = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsProxy& a = *ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysicsProxy& b = *ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!(layerCollides[a.layer] & (LayerMask{1} << b.layer))) return false;
        const bool aTrigger = a.kind == ProxyKind::Trigger, bTrigger = b.kind == ProxyKind::Trigger;
        if (aTrigger && bTrigger) return false;
        if (aTrigger || bTrigger) {
            const PhysicsProxy& t = aTrigger ? a : b;
            const PhysicsProxy& o = aTrigger ? b : a;
            if (!o.solid() && o.kind == ProxyKind::Body) return false;  // a body of triggers only
            if (o.kind == ProxyKind::Body) return o.body != t.body;     // not its own body
            return t.body != nullptr;                                    // static: only a moving trigger
        }
        if (!a.solid() || !b.solid()) return false;
        return a.dynamic() || b.dynamic();
    }
};


// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, 4.4 MB that
// it clears when the world is made: half of a headless launch's page faults. Past these smaller
// pools Bullet takes further ones from the heap, with the same results.
inline btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

class PhysicsWorld {
public:
    explicit PhysicsWorld(const LayerMask* layerCollides) {
        filter.layerCollides = layerCollides;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Only objects that move need their bounds refreshed; static ones are refreshed when moved.
        world.setForceUpdateAllAabbs(false);
    }
    ~PhysicsWorld() {
        for (auto& p : proxies)
            if (p->inWorld) world.removeCollisionObject(p->object.get());
    }

    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<PhysicsProxy>> proxies;  // in id order
    // The static colliders and triggers, in id order, with the pose of each transform as last
    // read: the loop that follows them touches only this array and the transforms.
    struct Watch {
        const Transform* transform;
        PhysicsProxy* proxy;
        Vec3 position;
        Quat rotation;
        // The local values of the transform and its parents when last read, so an unmoved
        // collider costs a few compares instead of a walk with quaternion products.
        static constexpr int kLevels = 3;
        struct Level {
            const Transform* transform;
            Vec3 position, scale;
            Quat rotation;
        } levels[kLevels];
        int depth = 0;  // levels held; 0 when the chain is deeper (the pose is computed each step)

        void Snapshot() {
            depth = 0;
            int n = 0;
            for (const Transform* t = transform; t; t = t->parent(), ++n) {
                if (n == kLevels) return;
                levels[n] = {t, t->localPosition, t->localScale, t->localRotation};
            }
            depth = n;
        }
        bool Unchanged() const {
            if (depth == 0) return false;
            const Transform* t = transform;
            for (int i = 0; i < depth; ++i, t = t->parent()) {
                const Level& l = levels[i];
                // Bitwise: a NaN compares equal to itself, -0 differs from 0 (a harmless re-read).
                if (t != l.transform || std::memcmp(&t->localPosition, &l.position, sizeof(Vec3)) != 0 ||
                    std::memcmp(&t->localRotation, &l.rotation, sizeof(Quat)) != 0 ||
                    std::memcmp(&t->localScale, &l.scale, sizeof(Vec3)) != 0)
                    return false;
            }
            return t == nullptr;
        }
    };
    std::vector<Watch> watched;
    std::vector<PhysicsProxy*> bodyProxies;  // in id order
    std::vector<Collider*> colliders;                    // registered, in order of registering
    std::vector<Rigidbody*> bodies;                      // registered, in order of registering
    std::vector<Collider*> pending;                      // registered, not yet in the world
    bool rebindAll = false;  // a Rigidbody joined: colliders may belong to another body now
    bool shapesDirty = false;
    bool anyRebuilt = false;  // some body has `rebuilt` set
    std::uint32_t nextId = 1;
    std::vector<std::uint64_t> touching;  // the pairs in contact or overlap, sorted

    PhysicsProxy* Find(std::uint32_t id) const {
        auto it = std::lower_bound(proxies.begin(), proxies.end(), id, [](const auto& p, std::uint32_t v) { return p->id < v; });
        return it != proxies.end() && (*it)->id == id ? it->get() : nullptr;
    }

    PhysicsProxy& NewProxy(ProxyKind kind) {
        auto p = std::make_unique<PhysicsProxy>();
        p->id = nextId++;
        p->kind = kind;
        if (kind == ProxyKind::Body) bodyProxies.push_back(p.get());
        proxies.push_back(std::move(p));
        return *proxies.back();
    }

    void RemoveProxy(PhysicsProxy& p) {
        if (p.inWorld) world.removeCollisionObject(p.object.get());
        const std::uint32_t id = p.id;
        std::erase_if(touching, [id](std::uint64_t k) { return std::uint32_t(k >> 32) == id || std::uint32_t(k) == id; });
        std::erase_if(watched, [&](const Watch& e) { return e.proxy == &p; });
        std::erase(bodyProxies, &p);
        std::erase_if(proxies, [&](const auto& q) { return q.get() == &p; });
    }

    Rigidbody* FindBody(const Collider& c) const {
        for (const Transform* t = &c.transform(); t; t = t->parent())
            for (Rigidbody* rb : bodies)
                if (&rb->gameObject() == &t->gameObject()) return rb;
        return nullptr;
    }
};

}  // namespace detail
}  // namespace engine
