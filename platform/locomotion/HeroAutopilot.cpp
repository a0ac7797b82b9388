#include "platform/locomotion/HeroAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "platform/locomotion/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::locomotion {

using engine::Vec3;

namespace {

constexpr Vec3 kUp{0, 1, 0};
// Extra height it keeps above an obstacle it rose over, so the feet clear its edge.
constexpr float kClearance = 0.6f;
// Seconds of the horizontal gap it closes per second near the point (a gain of 1 / this).
constexpr float kApproachTime = 0.5f;
// Greatest gap between two of the rays that look for obstacles.
constexpr float kRaySpacing = 0.15f;

float MoveTowards(float current, float target, float maxDelta) {
    return std::fabs(target - current) <= maxDelta ? target : current + std::copysign(maxDelta, target - current);
}

}  // namespace

void HeroAutopilot::Awake() {
    hero_ = engine::HandleOf(GetComponent<ThirdPersonController>());
    assert(hero_ && "HeroAutopilot needs a ThirdPersonController on its object");
}

void HeroAutopilot::SetTarget(Vec3 point) {
    target_ = point;
    active_ = true;
    arrived_ = false;
    cruiseHeight_ = std::max(Centre().y, point.y) + cruiseClimb;
}

Vec3 HeroAutopilot::Centre() const {
    const auto* capsule = GetComponent<engine::CapsuleCollider>();
    return transform().position() + (capsule ? transform().rotation() * capsule->center : Vec3{});
}

void HeroAutopilot::Stop() {
    if (active_) Release();
    active_ = false;
}

void HeroAutopilot::OnDisable() { Stop(); }

void HeroAutopilot::Release() {
    auto* in = world().GetSystem<virtual_input::VirtualInput>();
    if (!in) return;
    in->SetAxis(kHorizontalAxis, 0);
    in->SetAxis(kVerticalAxis, 0);
    in->ReleaseButton(kJumpButton);
    in->ReleaseButton(kDescendButton);
}

void HeroAutopilot::Update() {
    if (!active_) return;
    ThirdPersonController* hero = hero_.Get();
    auto* in = world().GetSystem<virtual_input::VirtualInput>();
    if (!hero || !in) return;
    if (flyTapCooldown_ > 0) --flyTapCooldown_;
    if (!hero->isFlying() && flyTapCooldown_ == 0) {
        // A tap: seen as one press in the next frame.
        in->PressButton(kFlyButton);
        in->ReleaseButton(kFlyButton);
        flyTapCooldown_ = 3;
    }
}

bool HeroAutopilot::Blocked(Vec3 direction, float horizontalDistance) const {
    const ThirdPersonController& hero = *hero_;
    engine::PhysicsSystem* physics = engine::PhysicsSystem::Of(world());
    if (!physics) return false;
    const float half = hero.HalfHeight();
    const float reach = std::min(lookAhead, horizontalDistance);
    const Vec3 centre = Centre();
    // Rays from the feet to the head, closer together than the thinnest thing in the way (a
    // bridge deck is 0.2 m thick), so nothing the body would run into slips between them.
    const float span = 2 * half - 0.1f;
    const int rays = std::max(2, static_cast<int>(std::ceil(span / kRaySpacing)) + 1);
    const engine::PhysicsSystem::ColliderFilter self = engine::PhysicsSystem::CollidersOn(gameObject());
    for (int i = 0; i < rays; ++i) {
        const float h = -half + 0.05f + span * static_cast<float>(i) / static_cast<float>(rays - 1);
        engine::RaycastHit hit;
        if (!physics->Raycast(centre + kUp * h, direction, hit, reach, obstacleLayers, engine::QueryTriggerInteraction::Ignore, self))
            continue;
        // What stands at the point itself is the goal, not in the way.
        const Vec3 d = hit.point - target_;
        if (std::sqrt(d.x * d.x + d.z * d.z) <= arrivalRadius + 1.0f) continue;
        return true;
    }
    return false;
}

void HeroAutopilot::FixedUpdate() {
    if (!active_) return;
    ThirdPersonController* hero = hero_.Get();
    auto* in = world().GetSystem<virtual_input::VirtualInput>();
    if (!hero || !in) return;
    if (!in->AxisExists(kHorizontalAxis) || !in->AxisExists(kVerticalAxis)) {
        if (!missingAxisLogged_)
            engine::Log::Error("HeroAutopilot on '" + gameObject().name() +
                               "': the stick axes are not registered (the hero's controls are not on screen); waiting");
        missingAxisLogged_ = true;
    }
    const Vec3 pos = Centre();
    const Vec3 to = target_ - pos;
    if (to.Length() <= arrivalRadius) {
        Release();
        active_ = false;
        arrived_ = true;
        return;
    }
    if (!hero->isFlying()) {
        Release();
        return;
    }
    const Vec3 flat{to.x, 0, to.z};
    const float dh = flat.Length();
    const Vec3 dir = dh > 1e-4f ? flat * (1.0f / dh) : Vec3{};
    const MoveBasis basis = hero->GetMoveBasis();
    const float speed = std::max(hero->flyingSpeedInUse(), 1e-3f);

    float wantHeight = dh <= descentDistance ? target_.y : cruiseHeight_;
    float stickH = 0, stickV = 0;
    if (dh > 0.05f && Blocked(dir, dh)) {
        cruiseHeight_ = std::max(cruiseHeight_, pos.y + kClearance);
        wantHeight = pos.y + 2 * speed;  // straight up
    } else if (dh > 1e-4f) {
        // The horizontal speed wanted, as a fraction of full stick.
        const float m = std::min(1.0f, dh / (speed * kApproachTime));
        const float flatLen = std::sqrt(basis.forward.x * basis.forward.x + basis.forward.z * basis.forward.z);
        stickH = dir.Dot(basis.right) * m;
        stickV = dir.Dot(basis.flatForward) * m / std::max(flatLen, 0.2f);
        const float len = std::sqrt(stickH * stickH + stickV * stickV);
        if (len > 1) stickH /= len, stickV /= len;
    }
    in->SetAxis(kHorizontalAxis, stickH);
    in->SetAxis(kVerticalAxis, stickV);

    // Rise, sink or neither: whichever brings the vertical speed after the next step nearest
    // the one that closes the height gap in about a second.
    const float dt = static_cast<float>(world().time().fixedDeltaTime);
    const float gap = wantHeight - pos.y;
    const float wanted = std::fabs(gap) <= heightTolerance * 0.5f ? 0.0f : std::clamp(gap * 2.0f, -speed, speed);
    const engine::Rigidbody* body = hero->GetComponent<engine::Rigidbody>();
    const float vy = body ? body->velocity.y : 0.0f;
    const float stickVy = basis.forward.y * stickV * speed;
    int best = 0;
    float bestError = 1e30f;
    for (int rise : {0, 1, -1}) {
        const float after = MoveTowards(vy, stickVy + rise * speed, hero->flyAcceleration * dt);
        const float error = std::fabs(after - wanted);
        if (error < bestError - 1e-6f) best = rise, bestError = error;
    }
    if (best > 0) in->PressButton(kJumpButton);
    else in->ReleaseButton(kJumpButton);
    if (best < 0) in->PressButton(kDescendButton);
    else in->ReleaseButton(kDescendButton);
}

}  // namespace platform::locomotion
