/*
 * Eases the object's scale up by closing a share of the remaining gap at each physics step, so
 * growth starts fast and slows near the end. `oldsize` carries the scale from one FixedUpdate to
 * the next, and SlerpVector computes the step from it towards `newSize`. Awake and OnDisable leave
 * scale 0 and a closed button, and OnEnable resets `oldsize` to match.
 */
#include "game/boot/CrossButtonAnimationScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {
namespace {

// Two vectors closer than this squared distance count as equal.
constexpr float kEqualSquaredDistance = 9.9999994e-11f;
constexpr float kVectorEpsilon = 1e-5f;

}  // namespace

engine::Vec3 SlerpVector(engine::Vec3 a, engine::Vec3 b, float t) {
    const float lengthA = a.Length(), lengthB = b.Length();
    if (lengthA < kVectorEpsilon || lengthB < kVectorEpsilon) return engine::Lerp(a, b, t);
    // Rounding can push the quotient just past 1, where acos returns NaN.
    const float cosine = std::clamp(a.Dot(b) / (lengthA * lengthB), -1.0f, 1.0f);
    // Nearly parallel vectors give a cross product too short to yield an axis, and the arc is then
    // practically the line. A step from (0.1, 0.1, 0.1) to (1, 1, 1) returns here.
    if (cosine > 1 - kVectorEpsilon) return engine::Lerp(a, b, t);
    const engine::Vec3 from = a * (1 / lengthA);
    engine::Vec3 axis = a.Cross(b);
    if (axis.Length() < kVectorEpsilon) {
        // Opposite directions: any axis across them will do.
        axis = from.Cross(std::fabs(from.x) < 0.9f ? engine::Vec3{1, 0, 0} : engine::Vec3{0, 1, 0});
    }
    axis = axis.Normalized();
    const float angle = std::acos(cosine) * t;
    // Rodrigues' rotation of `from` about `axis` (perpendicular to it) by `angle`.
    const engine::Vec3 turned = from * std::cos(angle) + axis.Cross(from) * std::sin(angle);
    return turned * (lengthA + (lengthB - lengthA) * t);
}

engine::Button* CrossButtonAnimationScript::button() {
    auto* b = GetComponent<engine::Button>();
    if (!b && !missingButtonLogged_) {
        engine::Log::Error("CrossButtonAnimationScript on " + gameObject().Path() + ": no Button beside it");
        missingButtonLogged_ = true;
    }
    return b;
}

void CrossButtonAnimationScript::Awake() {
    // The state a hiding leaves, so that the first showing starts from scale 0 and closed.
    transform().localScale = {0, 0, 0};
    if (auto* b = button()) b->interactable = false;
}

void CrossButtonAnimationScript::OnEnable() {
    oldsize = {0, 0, 0};
    newSize = {1, 1, 1};
}

void CrossButtonAnimationScript::FixedUpdate() {
    const engine::Vec3 scale = transform().localScale;
    const engine::Vec3 gap = scale - newSize;
    if (gap.Dot(gap) < kEqualSquaredDistance) {
        if (auto* b = button()) b->interactable = true;
        return;
    }
    float speed = scaleSpeed;
    // NaN compares false with `<=`, so the finiteness test has to catch it.
    if (!std::isfinite(speed) || speed <= 0) {
        if (!badSpeedLogged_)
            engine::Log::Error("CrossButtonAnimationScript on " + gameObject().Path() + ": scaleSpeed " +
                               std::to_string(scaleSpeed) + " is not a speed; the button does not grow");
        badSpeedLogged_ = true;
        speed = 0;
    }
    // With a step of 0.02 s and scaleSpeed 5 the fraction is 0.1, so the scale goes 0, 0.1, 0.19,
    // 0.271. Without the upper clamp a large product would overshoot `newSize`.
    const float fraction = std::clamp(static_cast<float>(world().time().fixedDeltaTime) * speed, 0.0f, 1.0f);
    transform().localScale = SlerpVector(oldsize, newSize, fraction);
    oldsize = transform().localScale;
}

void CrossButtonAnimationScript::OnDisable() {
    oldsize = {0, 0, 0};
    newSize = {1, 1, 1};
    transform().localScale = {0, 0, 0};
    if (auto* b = button()) b->interactable = false;
}

}  // namespace game
