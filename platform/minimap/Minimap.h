// A minimap: a top-down view that follows one object, the followed object replaceable at any
// time (the hero on foot, then the vehicle). It places its own object above the target each
// LateUpdate, looking straight down, turned with the target's heading when `rotateWithTarget`;
// the renderer draws the view from there into a corner of the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace platform::minimap {

class Minimap : public engine::Component {
public:
    float height = 60.0f;     // above the target, in world units
    float viewSize = 40.0f;   // half the height of the ground area shown, in world units
    bool rotateWithTarget = false;

    // Follows `target` from now on.
    void SetTarget(engine::GameObject& target) { target_ = engine::Handle<engine::GameObject>(&target); }
    engine::GameObject* target() const { return target_.Get(); }

    void LateUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
};

}  // namespace platform::minimap
