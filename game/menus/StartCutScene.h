// The opening cut-scene scene's component: the scene's cut scene plays on the first run of an
// installation only. When it starts, it sets the music to the in-game loop (when a sound
// controller exists); then a store that holds "MainCutScene" other than 0 sends the player
// straight on to the main menu; otherwise it saves "MainCutScene" = 1 and the cut scene plays.
// Its skip button (`SkipStory`) ends the story as its end does: "MainCutScene" = 1 and on to the
// main menu.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class SoundController;

class StartCutScene : public engine::Component {
public:
    // The run's sound controller; when unset or gone at the start, SoundController::instance_,
    // else the first one in the loaded scenes. None: the music steps are skipped.
    engine::Handle<SoundController> soundController;
    // The story's skip button; hidden when the scene passes straight on. May be empty.
    engine::Handle<engine::GameObject> storySkipBtn;

    // The skip button: saves "MainCutScene" = 1 and loads the main menu (once).
    void SkipStory();

    void Start() override;

private:
    bool leaving_ = false;
};

}  // namespace game
