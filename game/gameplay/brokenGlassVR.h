// The crack effect of a glass pane (the loading screen's, or any pane with a hitDetect): how
// strongly the pane refracts and whether the crack is healing. A hit (the loading screen's
// ball, hitDetect, GlassShatter) cracks it at full strength; the crack then heals in real time,
// also while the game is frozen, and every frame the strength goes to the pane's material as
// its "_BumpAmt".
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/graphics/Material.h"

namespace game {

class brokenGlassVR : public engine::Component {
public:
    // Refraction strength right after a hit.
    static constexpr float kShatteredDistortion = 128;
    // The material property the refraction shader reads.
    static constexpr const char* kBumpProperty = "_BumpAmt";

    // The pane's own material instance (its MeshRenderer's first material), taken at Start;
    // empty when the pane has none (logged; the crack still heals, nothing is drawn).
    std::shared_ptr<engine::Material> _glassMat;
    // True while the crack heals.
    bool _cracked = false;
    // Current refraction strength; 0 when the pane is whole.
    float _distortion = 0;
    // Healing speed in distortion units per real second; the scene sets it. A value of 0 or
    // less, or not finite, is logged once when a crack would heal and heals nothing.
    float _repairSpeed = 0;

    // Cracks the pane: full strength, healing from now on.
    void GlassShatter();

    void Start() override;
    // Writes the strength to the material, then heals by this frame's real time step: the
    // material shows the value from before this frame's healing.
    void Update() override;

private:
    // The strength being healed, in double so that many small steps add up exactly enough to
    // end on the frame the healing speed promises.
    double healing_ = 0;
    bool badSpeedLogged_ = false;
};

}  // namespace game
