// Keeps a following camera out of walls: a sphere of `radius` cast from the point the camera
// looks at back towards where it wants to stand stops at the first solid collider on `layers`,
// and the camera comes in front of it at once; when the way clears it eases back out with
// `easeOutSharpness` (1 / s), so it does not pop in the open. Triggers are never in the way,
// nor the colliders of the followed object (its own, its children's, its body's) or of the
// objects in `ignored` (the person to rescue, the vehicle being driven) and their children.
// The camera never comes nearer the point than `minDistance`, so it never enters the hero.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSystem.h"

namespace platform::camera_rig {

class CameraClearance {
public:
    float radius = 0.25f;
    float minDistance = 0.8f;
    float easeOutSharpness = 4.0f;
    engine::LayerMask layers = engine::kDefaultRaycastLayers;
    std::vector<engine::Handle<engine::GameObject>> ignored;

    // How far from `pivot` along `back` (unit length) the camera stands this frame when it wants
    // to be `wanted` away: the nearer of the clear reach and where the easing out has got to.
    float Reach(engine::PhysicsSystem* physics, engine::Vec3 pivot, engine::Vec3 back, float wanted,
                const engine::GameObject* followed, float dt);
    // How far from `from` along `direction` (unit length) the sphere gets before the first
    // collider in the way (the same colliders as Reach), at most `wanted`; no easing, no floor.
    float ClearDistance(engine::PhysicsSystem* physics, engine::Vec3 from, engine::Vec3 direction, float wanted,
                        const engine::GameObject* followed) const;
    // The next Reach starts afresh (a new target: no easing out from the old place).
    void Reset() { reach_ = -1; }
    // Whether the last Reach was held in by something in the way.
    bool blocked() const { return blocked_; }

private:
    float reach_ = -1;
    bool blocked_ = false;
};

}  // namespace platform::camera_rig
