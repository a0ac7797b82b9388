/*
 * Drives a material's cutoff from a sine of accumulated game time, with Start setting the speed
 * and phase that Update relies on.
 */
#include "game/gameplay/DissolveSprite.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void DissolveSprite::Start() {
    if (speed == 0 || !std::isfinite(speed)) {
        engine::Log::Error("DissolveSprite: " + gameObject().Path() + " has speed " + std::to_string(speed) +
                           "; 0.6 is used");
        speed = 0.6f;
    }
    spriteRenderer = engine::Handle<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    // Dividing by speed makes the first phase 4.71 whatever the speed: at 0.6, totalTime starts at
    // 7.85, and 7.85 × 0.6 = 4.71, where the sine is close to -1.
    totalTime = (1 / speed) * kStartPhase;
}

void DissolveSprite::Update() {
    engine::SpriteRenderer* renderer = spriteRenderer.Get();
    engine::Renderer::MaterialList materials;
    if (renderer) materials = renderer->materials();
    if (materials.empty() || !materials.front()) {
        if (!warned_)
            engine::Log::Error("DissolveSprite: " + gameObject().Path() + " has no sprite renderer with a material");
        warned_ = true;
        return;
    }
    const double phase = static_cast<double>(totalTime) * static_cast<double>(speed);
    materials.front()->SetFloat(kCutoffProperty, static_cast<float>((std::sin(phase) + 1) * 0.5));
    // Advanced after use, so the first update shows the start phase itself.
    totalTime += static_cast<float>(world().time().deltaTime);
    renderer->SetMaterials(std::move(materials));
}

}  // namespace game
