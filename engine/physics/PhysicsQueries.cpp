// Raycasts and sphere casts against the physics world.
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {
namespace detail {
namespace {

// Whether a query may report `c`: on `layers` and not refused by `skip`.
bool Counts(const Collider& c, LayerMask layers, const PhysicsSystem::ColliderFilter* skip) {
    const int layer = c.gameObject().layer;
    if (layer < 0 || layer >= kLayerCount || !(layers & (LayerMask{1} << layer))) return false;
    return !(skip && *skip && (*skip)(c));
}

// The collider a ray or sweep result names (a compound body's part by its child index), or null
// when it is none or the query may not report it.
Collider* HitCollider(PhysicsProxy& px, const btCollisionWorld::LocalShapeInfo* shape, LayerMask layers,
                      const PhysicsSystem::ColliderFilter* skip) {
    Collider* c = px.collider;
    if (px.kind == ProxyKind::Body) {
        const int child = px.compound && shape ? shape->m_triangleIndex : 0;
        if (child < 0 || child >= static_cast<int>(px.parts.size())) return nullptr;
        c = px.parts[static_cast<size_t>(child)];
    }
    return Counts(*c, layers, skip) ? c : nullptr;
}

// Whether the query may report any collider of the object. Bullet works out a shape's whole ray
// or sweep result before it hands it over (against a shape the query starts inside, an
// expensive penetration test), so an object none of whose colliders counts is turned away
// before that. Each of its results would have been refused and left the callback as it was:
// the answer is the same.
bool AnyCounts(const PhysicsProxy& px, LayerMask layers, const PhysicsSystem::ColliderFilter* skip) {
    const auto counts = [&](const Collider* c) { return Counts(*c, layers, skip); };
    if (px.kind != ProxyKind::Body) return counts(px.collider);
    if (px.parts.empty()) return false;
    if (!px.compound) return counts(px.parts.front());
    return std::any_of(px.parts.begin(), px.parts.end(), counts);
}

// Whether a query that takes `triggers` or not, on `layers`, minus `skip`, tests the object
// behind broadphase proxy `p` at all (the ray and sweep callbacks' shared first choice).
bool Admits(const btBroadphaseProxy& p, bool triggers, LayerMask layers, const PhysicsSystem::ColliderFilter* skip) {
    const PhysicsProxy& px = *ProxyOf(static_cast<btCollisionObject*>(p.m_clientObject));
    if (px.kind == ProxyKind::Trigger ? !triggers : !px.solid()) return false;
    return AnyCounts(px, layers, skip);
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
    LayerMask layers = kAllLayers;
    bool triggers = false;
    const PhysicsSystem::ColliderFilter* skip = nullptr;
    Collider* collider = nullptr;
    PhysicsProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override { return Admits(*p, triggers, layers, skip); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysicsProxy& px = *ProxyOf(r.m_collisionObject);
        Collider* c = HitCollider(px, r.m_localShapeInfo, layers, skip);
        if (!c) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        collider = c;
        proxy = &px;
        return r.m_hitFraction;
    }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    LayerMask layers = kAllLayers;
    bool triggers = false;
    const PhysicsSystem::ColliderFilter* skip = nullptr;
    Collider* collider = nullptr;
    PhysicsProxy* proxy = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override { return Admits(*p, triggers, layers, skip); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        PhysicsProxy& px = *ProxyOf(r.m_hitCollisionObject);
        Collider* c = HitCollider(px, r.m_localShapeInfo, layers, skip);
        if (!c) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        collider = c;
        proxy = &px;
        return r.m_hitFraction;
    }
};

}  // namespace
}  // namespace detail

using detail::PhysicsProxy;
using detail::ProxyKind;

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layers,
                            QueryTriggerInteraction triggers, const ColliderFilter& skip) {
    auto& w = *impl_;
    detail::PhysicsOps::Reconcile(w, gravity_);
    const Vec3 dir = direction.Normalized();
    if (dir == Vec3{} || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, 1e6f);
    const btVector3 from = detail::ToBt(origin), to = detail::ToBt(origin + dir * maxDistance);
    detail::RayCallback cb;
    cb.layers = layers;
    cb.triggers = triggers == QueryTriggerInteraction::Collide;
    cb.skip = &skip;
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

PhysicsSystem::ColliderFilter PhysicsSystem::CollidersOn(const GameObject& object) {
    return [&object](const Collider& c) { return &c.gameObject() == &object; };
}

bool PhysicsSystem::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                               LayerMask layers, QueryTriggerInteraction triggers, const ColliderFilter& skip) {
    auto& w = *impl_;
    detail::PhysicsOps::Reconcile(w, gravity_);
    const Vec3 dir = direction.Normalized();
    if (dir == Vec3{} || !(maxDistance > 0) || !(radius > 0)) return false;
    maxDistance = std::min(maxDistance, 1e6f);
    btSphereShape sphere(radius);
    const btTransform from = detail::Pose(origin, Quat::Identity()), to = detail::Pose(origin + dir * maxDistance, Quat::Identity());
    detail::SweepCallback cb;
    cb.layers = layers;
    cb.triggers = triggers == QueryTriggerInteraction::Collide;
    cb.skip = &skip;
    w.world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return false;
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = detail::FromBt(cb.normal.fuzzyZero() ? cb.normal : cb.normal.normalized());
    hit.collider = Handle<Collider>(cb.collider);
    hit.rigidbody = Handle<Rigidbody>(cb.proxy->kind == ProxyKind::Static ? nullptr : cb.proxy->body);
    return true;
}

}  // namespace engine
