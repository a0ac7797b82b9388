// A minimap: a top-down view that follows one object, the followed object replaceable at any
// time (the hero on foot, then the vehicle). It places its own object above the target each
// LateUpdate, looking straight down, turned with the target's heading when `rotateWithTarget`;
// the renderer draws the view from there into a corner of the screen, `pictureInset` pixels
// inside the frame it is given, and anything drawn over the picture maps the ground with view().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace platform::minimap {

// What the map shows: the ground around `centre`, `halfHeight` world units above and below it on
// the picture, the picture's top towards the compass heading `yawDegrees` (0: world +Z, 90: +X).
struct MapView {
    engine::Vec3 centre{};
    float yawDegrees = 0;
    float halfHeight = 40;

    // The turn from the world's x, z to the picture's right and up, worked out once for many
    // points (Offset and Direction work it out at each call).
    struct Turn {
        engine::Vec3 centre{};
        float cos = 1, sin = 0;
        engine::Vec2 Direction(engine::Vec3 d) const { return {d.x * cos - d.z * sin, d.x * sin + d.z * cos}; }
        engine::Vec2 Offset(engine::Vec3 world) const { return Direction(world - centre); }
    };
    Turn turn() const;

    // How far `world` lies from the centre along the picture's right and up, in world units.
    engine::Vec2 Offset(engine::Vec3 world) const { return turn().Offset(world); }
    // A world direction turned into the picture's right and up (its height ignored).
    engine::Vec2 Direction(engine::Vec3 d) const { return turn().Direction(d); }
};

class Minimap : public engine::Component {
public:
    float height = 60.0f;     // above the target, in world units
    float viewSize = 40.0f;   // half the height of the ground area shown, in world units
    bool rotateWithTarget = false;
    float pictureInset = 6;   // screen pixels between the frame's edge and the picture

    // Follows `target` from now on.
    void SetTarget(engine::GameObject& target) { target_ = engine::Handle<engine::GameObject>(&target); }
    engine::GameObject* target() const { return target_.Get(); }

    // What the map shows this frame: the view LateUpdate sets up (the target's place and heading
    // now, so drawings over the picture need not wait for it); around its own place without a
    // target.
    MapView view() const;

    void LateUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
};

}  // namespace platform::minimap
