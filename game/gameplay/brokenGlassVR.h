// The crack effect of the loading screen's glass pane: how strongly the pane refracts and
// whether the crack is healing. A hit (the loading screen's ball, hitDetect) sets both; the
// healing and the pane's material are the loading screen's.
#pragma once

#include "engine/core/Component.h"

namespace game {

class brokenGlassVR : public engine::Component {
public:
    // Refraction strength right after a hit.
    static constexpr float kShatteredDistortion = 128;

    // Current refraction strength; 0 when the pane is whole.
    float _distortion = 0;
    // True while the crack heals.
    bool _cracked = false;
};

}  // namespace game
