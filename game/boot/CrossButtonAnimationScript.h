// A popup's close button that grows in: each time it is enabled its scale grows from 0 towards
// (1, 1, 1), closing the same share (fixed step × `scaleSpeed`, at most all) of the remaining
// gap at every physics step, and the button takes taps only once it has reached full size.
// Disabled, it shrinks back to 0 and stops taking taps, so every showing grows in afresh. When
// it wakes it takes that shrunk state too, so the first showing grows in like every later one,
// whatever scale the scene laid the button out at.
//
// Lives next to the Button it animates; without one the scale still grows (logged once).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"

namespace game {

class CrossButtonAnimationScript : public engine::Component {
public:
    // Speed of the grow-in, per second; the scene sets it. A speed of 0 or less, or not finite,
    // is logged once and grows nothing (the button stays small and closed to taps).
    float scaleSpeed = 0;
    // The scale reached at the last step.
    engine::Vec3 oldsize{};
    // The target scale.
    engine::Vec3 newSize{1, 1, 1};

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    engine::Button* button();
    bool missingButtonLogged_ = false;
    bool badSpeedLogged_ = false;
};

// The point `t` (0..1) of the way from `a` to `b` along the arc between their directions, the
// length going linearly from a's to b's. With either end of length 0, or both along one
// direction, the straight line between them.
engine::Vec3 SlerpVector(engine::Vec3 a, engine::Vec3 b, float t);

}  // namespace game
