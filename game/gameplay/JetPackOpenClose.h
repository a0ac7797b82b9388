// The jetpack's pack mesh unfolding and folding, one step per physics step while enabled:
// a uniform scale that moves in steps of 0.25 per step, and blend shape 0 of the mesh (the
// unfold shape) weighted at 300 units per second. Unfolding ends at weight 100 and starts the
// flames; folding runs the weight down to 0, then the scale, and disables the component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/graphics/SkinnedMeshRenderer.h"

namespace game {

namespace JetPackFireN {
class JetPackFire;
}

class JetPackOpenClose : public engine::Component {
public:
    static constexpr float kScaleStep = 0.25f;         // per physics step
    static constexpr float kWeightPerSecond = 300;     // blend-shape weight units
    static constexpr float kOpenWeight = 100;

    // The flames, started when unfolding completes.
    engine::Handle<JetPackFireN::JetPackFire> m_JetPackFire;
    // The pack mesh on this object, taken at start; blend shape 0 unfolds it.
    engine::Handle<engine::SkinnedMeshRenderer> m_skin;
    // Unfolding in progress.
    bool Open = false;
    // Folding in progress.
    bool Close = false;
    // Current weight of blend shape 0, 0..100.
    float value = 0;

    // Enables the component and unfolds from weight 0.
    void OpenStart();
    // Enables the component and folds.
    void CloseStart();

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
