// The opening cut-scene scene's component: the scene's cut scene plays on the first run of an
// installation only. When it starts, a store that holds "MainCutScene" other than 0 sends the
// player straight on to the main menu; otherwise it saves "MainCutScene" = 1 and the cut scene
// plays.
#pragma once

#include "engine/core/Component.h"

namespace game {

class StartCutScene : public engine::Component {
public:
    void Start() override;
};

}  // namespace game
