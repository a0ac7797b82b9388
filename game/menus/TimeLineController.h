// Casts the character the player chose in a cut scene: each time it is enabled it shows that
// character's object from `playersList` and hands the character's avatar to the animator the
// cut scene's animation drives, so the animation moves the chosen character.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

namespace game {

class TimeLineController : public engine::Component {
public:
    // One object per character index (one per hero of the content), in the order of the character screen.
    std::vector<engine::Handle<engine::GameObject>> playersList;
    // The animator the cut scene's animation drives; optional.
    engine::Handle<engine::Animator> parentAnimator;

    // Reads "SelectedPlayer". An empty list does nothing. A stored index outside the list is
    // logged (once per component) and taken as 0, the first character, which every player owns.
    void OnEnable() override;

private:
    bool loggedBadCast_ = false;
    bool loggedNoAnimator_ = false;
};

}  // namespace game
