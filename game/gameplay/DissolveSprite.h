// Dissolves a sprite in and out: every frame the first material of its renderer gets
// "_Cutoff" = (sin(totalTime × speed) + 1) / 2, so the cutoff swings between 0 and 1 with a
// period of 2π / speed seconds of game time. It starts near 0, at the phase 4.71 rad.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/graphics/SpriteRenderer.h"

namespace game {

class DissolveSprite : public engine::Component {
public:
    static constexpr float kStartPhase = 4.71f;
    static constexpr const char* kCutoffProperty = "_Cutoff";

    // Radians per second of game time. 0 or not finite: logged, 0.6 is used.
    float speed = 0.6f;
    // Phase accumulator, seconds.
    float totalTime = 0;
    // This object's sprite renderer, taken at start.
    engine::Handle<engine::SpriteRenderer> spriteRenderer;

    void Start() override;
    void Update() override;

private:
    bool warned_ = false;
};

}  // namespace game
