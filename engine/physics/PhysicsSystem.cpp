#include "engine/physics/PhysicsSystem.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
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

namespace {

constexpr float kTouchSlop = 0.005f;  // contact points nearer than this start a contact
constexpr float kMinExtent = 1e-3f;

PhysicsProxy* ProxyOf(const btCollisionObject* o) { return static_cast<PhysicsProxy*>(o->getUserPointer()); }

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

Vec3 LossyScale(const Transform& t) {
    Vec3 s{1, 1, 1};
    for (const Transform* p = &t; p; p = p->parent()) s = s.Scale(p->localScale);
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The world position and rotation of `t`, in one walk up its parents: the same values as
// Transform::position() and rotation(), at a fraction of the cost (those walk the chain again
// at every level). Every comparison of poses in this file uses this one function.
void WorldPose(const Transform& t, Vec3& position, Quat& rotation) {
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
void SetWorldRotation(Transform& t, Quat world) {
    t.localRotation = t.parent() ? t.parent()->rotation().Inverse() * world : world;
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t{a} << 32) | b;
}

float ClampExtent(float v, const Collider& c, bool& warned) {
    if (v >= kMinExtent && std::isfinite(v)) return v;
    if (!warned) {
        Log::Error("Physics: " + ShortTypeName(c) + " on '" + c.gameObject().name() +
                   "' has a size of zero or less (or not a number); using 0.001");
        warned = true;
    }
    return kMinExtent;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) {
    const ShapeDesc d = c.shape();
    const Vec3 s = LossyScale(c.transform());
    bool warned = false;
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            btVector3 half(ClampExtent(d.halfExtents.x * s.x, c, warned), ClampExtent(d.halfExtents.y * s.y, c, warned),
                           ClampExtent(d.halfExtents.z * s.z, c, warned));
            auto box = std::make_unique<btBoxShape>(half);
            // The margin lies inside the box; it must not exceed the thinnest half.
            box->setMargin(std::min<btScalar>(0.04f, half[half.minAxis()] * 0.5f));
            return box;
        }
        case ShapeDesc::Kind::Sphere:
            return std::make_unique<btSphereShape>(ClampExtent(d.radius * std::max({s.x, s.y, s.z}), c, warned));
        case ShapeDesc::Kind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            const float r = ClampExtent(d.radius * across, c, warned);
            const float cylinder = std::max(0.0f, d.height * along - 2 * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return std::make_unique<btSphereShape>(0.5f);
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

// The nearest hit along a ray, resolved to the collider (a compound's child included).
struct RayCallback final : btCollisionWorld::RayResultCallback {
    LayerMask layers = kAllLayers;
    bool triggers = false;
    Collider* collider = nullptr;
    PhysicsProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override {
        const PhysicsProxy& px = *ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
        if (px.kind == ProxyKind::Trigger) return triggers;
        return px.solid();
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysicsProxy& px = *ProxyOf(r.m_collisionObject);
        Collider* c = px.collider;
        if (px.kind == ProxyKind::Body) {
            const int child = px.compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            if (child < 0 || child >= static_cast<int>(px.parts.size())) return m_closestHitFraction;
            c = px.parts[static_cast<size_t>(child)];
        }
        const int layer = c->gameObject().layer;
        if (layer < 0 || layer >= kLayerCount || !(layers & (LayerMask{1} << layer))) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        collider = c;
        proxy = &px;
        return r.m_hitFraction;
    }
};

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, 4.4 MB that
// it clears when the world is made: half of a headless launch's page faults. Past these smaller
// pools Bullet takes further ones from the heap, with the same results.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

}  // namespace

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
    static bool told = false;
    if (!told) Log::Error("Physics: the world has no PhysicsSystem; colliders and bodies take no part in physics");
    told = true;
    return nullptr;
}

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
    static const std::string kNone;
    return layer >= 0 && layer < kLayerCount ? layerNames_[static_cast<size_t>(layer)] : kNone;
}

int PhysicsSystem::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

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

void PhysicsSystem::Unregister(Collider& c) {
    if (c.system_ != this) return;
    auto& w = *impl_;
    std::erase(w.colliders, &c);
    std::erase(w.pending, &c);
    detail::PhysicsOps::UnbindCollider(w, c);
    c.system_ = nullptr;
}

void PhysicsSystem::Rebuild(Collider& c) {
    if (c.system_ != this) return;
    Unregister(c);
    Register(c);
}

void PhysicsSystem::Register(Rigidbody& rb) {
    assert(!rb.system_ && "a rigidbody registers once, in OnEnable");
    rb.system_ = this;
    impl_->bodies.push_back(&rb);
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
    std::vector<PhysicsProxy*> triggers;
    for (auto& p : w.proxies)
        if (p->kind == ProxyKind::Trigger && p->body == &rb) triggers.push_back(p.get());
    for (PhysicsProxy* t : triggers) {
        Collider* c = t->collider;
        w.RemoveProxy(*t);
        release(*c);
    }
    rb.system_ = nullptr;
    rb.proxy_ = nullptr;
}

Rigidbody* PhysicsSystem::AttachedRigidbody(const Collider& c) const {
    if (c.system_ != this) return nullptr;
    return impl_->FindBody(c);
}

bool PhysicsSystem::IsSleeping(const Rigidbody& rb) const {
    const PhysicsProxy* p = rb.proxy_;
    return p && p->object && p->object->getActivationState() == ISLAND_SLEEPING;
}

int PhysicsSystem::bodyCount() const {
    int n = 0;
    for (auto& p : impl_->proxies) n += p->kind == ProxyKind::Body && p->inWorld;
    return n;
}

int PhysicsSystem::staticColliderCount() const {
    int n = 0;
    for (auto& p : impl_->proxies) n += p->kind != ProxyKind::Body && p->inWorld;
    return n;
}

// ---------------------------------------------------------------- building

namespace detail {

// The world pose of a collider's shape: its object's pose moved by the scaled centre.
static void ColliderPose(const Collider& c, Vec3& position, Quat& rotation, Vec3& centerOffset) {
    const Transform& t = c.transform();
    detail::WorldPose(t, position, rotation);
    centerOffset = c.center.Scale(LossyScale(t));
}

void PhysicsOps::AddStaticOrTrigger(detail::PhysicsWorld& w, Collider& c, Rigidbody* owner) {
    PhysicsProxy& p = w.NewProxy(c.isTrigger ? ProxyKind::Trigger : ProxyKind::Static);
    p.collider = &c;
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

static void ApplyBodyFlags(PhysicsProxy& p, Vec3 gravity) {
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
        if (p.parts.empty()) inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        else p.shape->calculateLocalInertia(mass, inertia);
        b.setMassProps(mass, inertia);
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
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
}

// (Re)builds a body's shape from its parts and puts it in the world.
static void BuildBody(detail::PhysicsWorld& w, PhysicsProxy& p, Vec3 gravity) {
    Rigidbody& rb = *p.body;
    const Transform& t = rb.transform();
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
        for (Collider* c : p.parts) {
            Vec3 pos, offset;
            Quat rot;
            ColliderPose(*c, pos, rot, offset);
            const Vec3 worldCenter = pos + rot * offset;
            children.push_back(detail::MakeShape(*c));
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
    p.childShapes = std::move(children);
    p.layer = std::clamp(rb.gameObject().layer, 0, kLayerCount - 1);
    p.partsDirty = false;
    ApplyBodyFlags(p, gravity);
    w.world.addRigidBody(p.rigid());
    p.inWorld = true;
}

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
    for (Rigidbody* rb : w.bodies)
        if (!rb->proxy_) {
            PhysicsProxy& p = w.NewProxy(ProxyKind::Body);
            p.body = rb;
            p.partsDirty = true;
            rb->proxy_ = &p;
            w.shapesDirty = true;
        }
    if (w.rebindAll) {
        for (Collider* c : w.colliders) {
            Rigidbody* owner = w.FindBody(*c);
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

// ---------------------------------------------------------------- the fixed step

namespace detail {

void PhysicsOps::SyncBodyIn(PhysicsProxy& p, Vec3 gravity, detail::PhysicsWorld& w) {
    Rigidbody& rb = *p.body;
    Transform& t = rb.transform();
    btRigidBody& b = *p.rigid();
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
        rb.force_ = rb.torque_ = rb.impulse_ = rb.angularImpulse_ = Vec3{};
        rb.wakeUp_ = false;
        return;
    }
    bool wake = rb.wakeUp_;
    if (moved) {
        b.setWorldTransform(detail::Pose(pos, rot));
        b.setInterpolationWorldTransform(b.getWorldTransform());
        p.lastPosition = pos;
        p.lastRotation = rot;
        wake = true;
    }
    if (!(rb.velocity == p.syncedVelocity)) {
        b.setLinearVelocity(detail::ToBt(rb.velocity));
        wake = true;
    }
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
    rb.force_ = rb.torque_ = rb.impulse_ = rb.angularImpulse_ = Vec3{};
    rb.wakeUp_ = false;
    if (wake) b.activate(true);
}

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
        float nearest = m->getContactPoint(0).getDistance();
        for (int k = 1; k < n; ++k) nearest = std::min(nearest, m->getContactPoint(k).getDistance());
        if (nearest <= detail::kTouchSlop || std::binary_search(w.touching.begin(), w.touching.end(), key)) now.push_back(key);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<detail::Notice> notices;
    std::vector<detail::Notice> exits, triggerEnters;
    auto silentEnd = [&](std::uint64_t key) {
        return w.anyRebuilt && (w.Find(std::uint32_t(key >> 32))->rebuilt || w.Find(std::uint32_t(key))->rebuilt);
    };
    auto isTrigger = [&](std::uint64_t key) {
        const PhysicsProxy* a = w.Find(std::uint32_t(key >> 32));
        const PhysicsProxy* b = w.Find(std::uint32_t(key));
        return a->kind == ProxyKind::Trigger || b->kind == ProxyKind::Trigger;
    };
    {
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
        for (auto& p : w.proxies) p->rebuilt = false;
        w.anyRebuilt = false;
    }
    if (notices.empty() && exits.empty() && triggerEnters.empty()) return;
    notices.insert(notices.end(), exits.begin(), exits.end());
    notices.insert(notices.end(), triggerEnters.begin(), triggerEnters.end());

    // 5. Notices. A handler may disable, deactivate or destroy anything, add colliders or cast
    // rays: each notice checks that both sides are still in the world before each call.
    for (const detail::Notice& n : notices) {
        for (int side = 0; side < 2; ++side) {
            PhysicsProxy* self = w.Find(side == 0 ? n.a : n.b);
            PhysicsProxy* other = w.Find(side == 0 ? n.b : n.a);
            if (!self || !other) break;
            Handle<GameObject> otherObject(&detail::FaceOf(*other));
            std::vector<Handle<GameObject>> receivers{Handle<GameObject>(&detail::FaceOf(*self))};
            if (self->kind == ProxyKind::Trigger && self->body && &self->body->gameObject() != &self->collider->gameObject())
                receivers.emplace_back(&self->body->gameObject());
            const std::uint32_t selfId = self->id, otherId = other->id;
            for (const Handle<GameObject>& r : receivers) {
                GameObject* receiver = r.Get();
                if (!receiver) continue;
                std::vector<Handle<Component>> targets;
                for (const auto& c : receiver->components()) targets.emplace_back(c.get());
                for (const Handle<Component>& h : targets) {
                    Component* c = h.Get();
                    GameObject* o = otherObject.Get();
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

// ---------------------------------------------------------------- queries

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layers,
                            QueryTriggerInteraction triggers) {
    auto& w = *impl_;
    detail::PhysicsOps::Reconcile(w, gravity_);
    const Vec3 dir = direction.Normalized();
    if (dir == Vec3{} || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, 1e6f);
    const btVector3 from = detail::ToBt(origin), to = detail::ToBt(origin + dir * maxDistance);
    detail::RayCallback cb;
    cb.layers = layers;
    cb.triggers = triggers == QueryTriggerInteraction::Collide;
    // Bullet's default ray test against a box misses the surface of large boxes by up to a
    // tenth of a unit (a town's ground); the convex-cast test is exact.
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    w.world.rayTest(from, to, cb);
    if (!cb.collider) return false;
    const float f = cb.m_closestHitFraction;
    hit.distance = f * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = detail::FromBt(cb.normal.fuzzyZero() ? cb.normal : cb.normal.normalized());
    hit.collider = Handle<Collider>(cb.collider);
    hit.rigidbody = Handle<Rigidbody>(cb.proxy->kind == ProxyKind::Static ? nullptr : cb.proxy->body);
    return true;
}

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layers, triggers);
}

}  // namespace engine
