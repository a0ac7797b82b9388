// The hero on foot: a third-person controller on a dynamic capsule Rigidbody (rotation frozen).
// It reads the hero's virtual input (InputNames.h) and moves relative to the camera's view:
//   walking  the stick moves the hero over the ground, relative to the camera's heading, at up
//            to `walkSpeed`; a "Jump" press on the ground jumps `jumpHeight` high; gravity on.
//   flying   (`isFlying()`; `ToggleFly()` or a "Fly" press) no gravity; the stick moves the
//            hero in 3-D along the camera's view (forward follows the camera's pitch too) at up
//            to `flyingSpeed`, "Jump" held rises and "Descend" held sinks at `flyingSpeed`.
// The hero turns to face its horizontal motion. It stands on the ground when a ray from the
// capsule's centre straight down meets a collider (on `groundLayers`) within the capsule's
// half height plus `groundCheckDistance` and it is not rising.
//
// Velocities are changed in FixedUpdate (each physics step, from the axes as they are then);
// presses ("Jump", "Fly") are taken in Update, once per frame, so they act exactly once.
// Without a VirtualInput system in the world the hero reads no input (one error line). A speed
// or jump height that is not a finite value of 0 or more is logged once and replaced by its
// default (walk 5, fly 6, jump 1.5).
#pragma once

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace platform::virtual_input {
class VirtualInput;
}

namespace platform::locomotion {

// The directions the stick moves the hero along, from the camera's view.
struct MoveBasis {
    engine::Vec3 forward{0, 0, 1};      // the view, pitch included (flying)
    engine::Vec3 flatForward{0, 0, 1};  // the view's heading on the ground (walking)
    engine::Vec3 right{1, 0, 0};        // across the view, horizontal
};

class ThirdPersonController : public engine::Component {
public:
    static constexpr float kDefaultWalkSpeed = 5.0f, kDefaultFlyingSpeed = 6.0f, kDefaultJumpHeight = 1.5f;

    float walkSpeed = 5.0f;           // units / s at full stick
    float groundAcceleration = 40.0f; // units / s² towards the stick's speed on the ground
    float airAcceleration = 8.0f;     // the same in the air, not flying
    float jumpHeight = 1.5f;          // units
    float flyingSpeed = 6.0f;         // units / s at full stick, and rising / sinking
    float flyAcceleration = 20.0f;    // units / s² towards the flying velocity wanted
    float turnSharpness = 12.0f;      // 1 / s: how fast the hero turns to face its motion
    float groundCheckDistance = 0.15f;
    engine::LayerMask groundLayers = engine::kDefaultRaycastLayers;
    // The camera whose view the stick follows; without one, the world's axes (+Z forward).
    engine::Handle<engine::GameObject> cameraTransform;

    bool isFlying() const { return flying_; }
    // Starts or stops flying at once: gravity off / on; starting keeps only the horizontal
    // velocity.
    void ToggleFly();
    void SetFlying(bool flying);
    // On the ground as of the last physics step.
    bool isGrounded() const { return grounded_; }
    // The stick's directions now (from the camera, or the world's axes).
    MoveBasis GetMoveBasis() const;
    // The flying speed it flies at: `flyingSpeed`, or its default when that is not usable.
    float flyingSpeedInUse() const { return std::isfinite(flyingSpeed) && flyingSpeed >= 0 ? flyingSpeed : kDefaultFlyingSpeed; }
    // The capsule's half height (centre to end) in world units.
    float HalfHeight() const;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    virtual_input::VirtualInput* Input();
    void CheckGround();
    // `value`, or `fallback` (logged once per `bit`) when it is not finite or below 0.
    float Checked(float value, float fallback, const char* field, unsigned bit);

    engine::Handle<engine::Rigidbody> body_;  // on the same object; fetched in Awake
    engine::Handle<engine::CapsuleCollider> capsule_;
    virtual_input::VirtualInput* input_ = nullptr;
    bool flying_ = false;
    bool grounded_ = false;
    bool missingInputLogged_ = false;
    unsigned badValuesLogged_ = 0;
};

}  // namespace platform::locomotion
