/*
 * Turns virtual input into velocities on the hero's rigid body. Update takes the presses once per
 * frame and changes the mode or the vertical speed, while FixedUpdate refreshes the ground state,
 * steers the velocity towards the stick and turns the body to its heading. Both share flying_ and
 * grounded_: the first picks the movement branch, the second permits a jump and picks the
 * acceleration. Awake has to find the body first, since without it the updates move nothing.
 */
#include "platform/locomotion/ThirdPersonController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/locomotion/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::locomotion {

using engine::Vec3;

namespace {

constexpr Vec3 kUp{0, 1, 0};

// `current` moved towards `target` by at most `maxDelta`.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    // With an acceleration of 20 and a step of 0.02 s the velocity changes by at most 0.4 per
    // call. The tiny-length test prevents a division by zero even when maxDelta is negative.
    const Vec3 d = target - current;
    const float len = d.Length();
    return len <= maxDelta || len < 1e-9f ? target : current + d * (maxDelta / len);
}

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// The stick's vector, its length at most 1.
Vec3 ClampLength(Vec3 v, float max) {
    const float len = v.Length();
    return len > max ? v * (max / len) : v;
}

}  // namespace

// Each field passes its own bit (1, 2 or 4), so one bad field does not silence the error of
// another.
float ThirdPersonController::Checked(float value, float fallback, const char* field, unsigned bit) {
    if (std::isfinite(value) && value >= 0) return value;
    if (!(badValuesLogged_ & bit)) {
        engine::Log::Error("ThirdPersonController on '" + gameObject().name() + "': " + field + " " + std::to_string(value) +
                           " is not a finite value of 0 or more; using " + std::to_string(fallback));
        badValuesLogged_ |= bit;
    }
    return fallback;
}

void ThirdPersonController::Awake() {
    body_ = engine::HandleOf(GetComponent<engine::Rigidbody>());
    capsule_ = engine::HandleOf(GetComponent<engine::CapsuleCollider>());
    assert(body_ && "ThirdPersonController needs a Rigidbody on its object: add one before the controller");
    body_->freezeRotation = true;
    // SetFlying can run before the body is known and then only stores the flag; this applies it.
    body_->useGravity = !flying_;
}

virtual_input::VirtualInput* ThirdPersonController::Input() {
    if (!input_) input_ = world().GetSystem<virtual_input::VirtualInput>();
    if (!input_ && !missingInputLogged_) {
        engine::Log::Error("ThirdPersonController on '" + gameObject().name() +
                           "': the world has no VirtualInput system; the hero takes no input");
        missingInputLogged_ = true;
    }
    return input_;
}

float ThirdPersonController::HalfHeight() const {
    const engine::CapsuleCollider* c = capsule_.Get();
    if (!c) return 1.0f;
    const float scale = std::fabs(transform().localScale.y);
    // A capsule is never shorter than its two end caps: height 1 with radius 0.7 gives 0.7, not
    // 0.5.
    return std::max(c->height * 0.5f, c->radius) * scale;
}

MoveBasis ThirdPersonController::GetMoveBasis() const {
    MoveBasis b;
    const engine::GameObject* cam = cameraTransform.Get();
    if (!cam) return b;
    const Vec3 f = cam->transform().rotation() * Vec3{0, 0, 1};
    const Vec3 flat = Flat(f).Normalized();
    if (flat.Length() < 0.5f) {
        // Looking straight up or down: the camera's up gives the heading.
        const Vec3 up = cam->transform().rotation() * kUp;
        // Looking down, the camera's up leans towards the heading; looking up, it leans backwards
        // and is negated.
        b.flatForward = Flat(f.y < 0 ? up : -up).Normalized();
    } else {
        b.flatForward = flat;
    }
    if (b.flatForward.Length() < 0.5f) b.flatForward = {0, 0, 1};
    // Up cross forward, in this order, gives +X for a heading of +Z; swapping the operands would
    // mirror the stick.
    b.right = kUp.Cross(b.flatForward);
    b.forward = f.Normalized();
    return b;
}

void ThirdPersonController::SetFlying(bool flying) {
    // Without this return, a repeated SetFlying(true) would wipe the vertical speed in mid-flight.
    if (flying == flying_) return;
    flying_ = flying;
    if (engine::Rigidbody* rb = body_.Get()) {
        rb->useGravity = !flying;
        if (flying) rb->velocity.y = 0;
    }
    if (flying) grounded_ = false;
}

void ThirdPersonController::ToggleFly() { SetFlying(!flying_); }

void ThirdPersonController::Update() {
    virtual_input::VirtualInput* in = Input();
    if (!in) return;
    // Taken before the jump, so a frame with both presses starts flying and does not jump as well.
    if (in->GetButtonDown(kFlyButton)) ToggleFly();
    engine::Rigidbody* rb = body_.Get();
    if (!rb || flying_) return;
    if (grounded_ && in->GetButtonDown(kJumpButton)) {
        const engine::PhysicsSystem* physics = engine::PhysicsSystem::Of(world());
        const float g = physics ? std::fabs(physics->gravity().y) : 9.81f;
        // The take-off speed that gravity uses up at the wanted height, v = sqrt(2gh): 1.5 units
        // at 9.81 needs about 5.4 units / s.
        rb->velocity.y = std::sqrt(2 * g * Checked(jumpHeight, kDefaultJumpHeight, "jumpHeight", 4));
        // Keeps a second press before the next physics step from jumping again.
        grounded_ = false;
    }
}

void ThirdPersonController::CheckGround() {
    engine::Rigidbody* rb = body_.Get();
    grounded_ = false;
    if (!rb || flying_) return;
    // Right after take-off the ray still reaches the ground and would allow another jump.
    if (rb->velocity.y > 0.5f) return;  // rising: just jumped
    const Vec3 centre = transform().position() + (capsule_ ? capsule_->center : Vec3{});
    engine::PhysicsSystem* physics = engine::PhysicsSystem::Of(world());
    engine::RaycastHit hit;
    grounded_ = physics && physics->Raycast(centre, {0, -1, 0}, hit, HalfHeight() + groundCheckDistance, groundLayers,
                                            engine::QueryTriggerInteraction::Ignore,
                                            engine::PhysicsSystem::CollidersOn(gameObject()));
}

void ThirdPersonController::FixedUpdate() {
    engine::Rigidbody* rb = body_.Get();
    if (!rb || rb->isKinematic) return;
    CheckGround();
    virtual_input::VirtualInput* in = Input();
    const float h = in ? in->GetAxis(kHorizontalAxis) : 0.0f;
    const float v = in ? in->GetAxis(kVerticalAxis) : 0.0f;
    const MoveBasis basis = GetMoveBasis();
    const float dt = static_cast<float>(world().time().fixedDeltaTime);

    if (flying_) {
        // Holding both buttons cancels out. The rise is added outside the stick's clamp, so with a
        // level view, full stick and "Jump" at speed 6 give 6 forward and 6 up.
        const float rise = (in && in->GetButton(kJumpButton) ? 1.0f : 0.0f) - (in && in->GetButton(kDescendButton) ? 1.0f : 0.0f);
        const Vec3 wanted = (ClampLength(basis.forward * v + basis.right * h, 1) + kUp * rise) *
                            Checked(flyingSpeed, kDefaultFlyingSpeed, "flyingSpeed", 1);
        rb->velocity = MoveTowards(rb->velocity, wanted, flyAcceleration * dt);
    } else {
        const Vec3 wanted =
            ClampLength(basis.flatForward * v + basis.right * h, 1) * Checked(walkSpeed, kDefaultWalkSpeed, "walkSpeed", 2);
        const Vec3 now = Flat(rb->velocity);
        const Vec3 next = MoveTowards(now, wanted, (grounded_ ? groundAcceleration : airAcceleration) * dt);
        // The vertical speed is carried over, which leaves jumps and gravity to act undisturbed.
        rb->velocity = {next.x, rb->velocity.y, next.z};
    }

    const Vec3 heading = Flat(rb->velocity);
    // Below this speed the hero keeps its facing, as a near-zero heading gives no dependable
    // direction.
    if (heading.Length() > 0.3f) {
        const engine::Quat target = engine::Quat::LookRotation(heading);
        const float t = 1 - std::exp(-turnSharpness * dt);
        rb->MoveRotation(engine::Quat::Slerp(transform().rotation(), target, t).Normalized());
    }
}

}  // namespace platform::locomotion
