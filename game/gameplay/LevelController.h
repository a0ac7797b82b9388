// The shared number of the level being played or about to be played. The level selection menu
// sets it when a level button is tapped; the level controller builds that level, raises it by
// one on completion, and the completion screen's replay sets it back. Kept for the life of the
// process, never saved.
#pragma once

#include "engine/core/Component.h"

namespace game {

class LevelController : public engine::Component {
public:
    // 1-based level number (1..20); 0 at launch, before any level was chosen.
    static inline int SelectedLevel = 0;
};

}  // namespace game
