// On the glass pane of the broken-glass effect: any collision cracks the pane, on the
// brokenGlassVR found on the pane or the nearest of its parents.
#pragma once

#include "engine/core/Component.h"

namespace game {

class hitDetect : public engine::Component {
public:
    void OnCollisionEnter(engine::GameObject& other) override;
};

}  // namespace game
