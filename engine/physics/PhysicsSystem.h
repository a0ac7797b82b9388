// The physics world of a World, on Bullet: steps the bodies in the fixed steps, keeps the
// objects' transforms and the physics world in step both ways, raises the contact and trigger
// notices, answers raycasts, and holds the layer names and which layers collide.
//
// Each fixed step (before the components' FixedUpdate):
//   1. colliders and bodies enabled since the last step join the world;
//   2. static colliders, triggers and kinematic bodies are placed where their transforms
//      are; a dynamic body whose transform was moved by the game is teleported there; the
//      Rigidbody fields, forces and moves are applied;
//   3. one Bullet step of exactly the fixed time;
//   4. dynamic bodies write their place and velocities back to their objects;
//   5. notices, in a fixed order: every new contact (OnCollisionEnter), then every trigger
//      overlap that ended (OnTriggerExit), then every new one (OnTriggerEnter); within each,
//      pairs in the order their two sides joined the world.
// Results depend only on what the game did, in what order: the same inputs give bit-identical
// results on every run.
//
// Notices go to every enabled component of each side's object and name the other side's
// object. The object of a side is the one carrying its Rigidbody for the solid colliders of
// a body, and the collider's own object for a static collider or a trigger (a trigger below a
// Rigidbody also tells the Rigidbody's object). A contact needs a dynamic body on one side; a
// trigger overlap needs a Rigidbody (dynamic or kinematic) on one side, or a trigger on a
// body; two triggers never overlap. A collider, body or object that leaves the world (disabled,
// deactivated, destroyed) ends its contacts and overlaps without any notice; if it comes back
// while still touching, the enter notices are raised again. A contact starts when the shapes
// come within 5 mm and lasts while Bullet keeps a contact point between them (a few
// centimetres), so a body resting or sliding on another does not announce itself again.
//
// NOTE: static colliders follow their transforms' position and rotation; their scale, like a
// body's colliders' place relative to the body, is read when they join (Collider::Rebuild).
// A static collider moved by the game does not wake the bodies sleeping on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
class PhysicsWorld;
}

// A set of layers, bit i for layer i.
using LayerMask = std::uint32_t;
inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
// Every layer but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << kIgnoreRaycastLayer);

enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Handle<Collider> collider;
    Handle<Rigidbody> rigidbody;  // the collider's body, if any
    // The hit collider's object.
    GameObject* gameObject() const;
};

class PhysicsSystem final : public WorldSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    // The world's physics system, or null. The host adds it with World::AddSystem; a collider
    // or body enabled in a world without one logs that once and takes no part in physics.
    static PhysicsSystem* Of(World& world);

    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);

    // ---- Layers. 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI" are
    // named from the start; the game names the others.
    void SetLayerName(int layer, std::string name);
    // The layer's name, or "" for an unnamed or out-of-range layer.
    const std::string& LayerToName(int layer) const;
    // The layer of that name, or -1.
    int NameToLayer(std::string_view name) const;
    // The mask of the named layers; unknown names are left out.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;
    // Whether colliders on the two layers touch. Every pair does at the start. A change applies
    // to pairs that meet afterwards; colliders read their object's layer when they join.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // ---- Queries, against the world as of the last fixed step (plus colliders joined since).
    // A collider a query passes over when `skip` returns true for it.
    using ColliderFilter = std::function<bool(const Collider&)>;
    // The nearest collider on `layers` along the ray that `skip` (when given) does not refuse;
    // triggers count when asked to. A collider the ray starts inside is not reported; a body
    // casting from inside itself may still skip its own colliders, which spares Bullet the work
    // of finding that out.
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                 LayerMask layers = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore, const ColliderFilter& skip = {});
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f, LayerMask layers = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // A filter that refuses the colliders on `object` itself (not its children's), for a query
    // an object casts from inside its own collider.
    static ColliderFilter CollidersOn(const GameObject& object);
    // A sphere of `radius` swept from `origin` along `direction`: the first collider on `layers`
    // it touches that `skip` (when given) does not refuse. `hit.distance` is how far the
    // sphere's centre got, `hit.point` the centre there. A collider the sphere starts inside is
    // not reported.
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                    LayerMask layers = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore, const ColliderFilter& skip = {});

    // Counts, for tests and diagnostics.
    int bodyCount() const;          // rigid bodies in the world
    int staticColliderCount() const;  // static colliders and triggers in the world

    // ---- WorldSystem
    void OnFixedStep(World& world, double dt) override;

    // ---- Used by Collider and Rigidbody
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Rebuild(Collider& collider);
    Rigidbody* AttachedRigidbody(const Collider& collider) const;
    bool IsSleeping(const Rigidbody& body) const;

private:
    World* world_;
    Vec3 gravity_{0, -9.81f, 0};
    std::vector<std::string> layerNames_;
    LayerMask layerCollides_[kLayerCount];
    std::unique_ptr<detail::PhysicsWorld> impl_;
};

}  // namespace engine
