// The splash scene's component: prepares a fresh install's saved progress, shows the splash
// for `splashSeconds` of game time, then opens the main menu through the opening cut-scene
// scene (it plays once per installation, then passes on) — or, until the first level has been
// entered once, the game scene directly.
#pragma once

#include "engine/core/Component.h"

namespace game {

class SplashScript : public engine::Component {
public:
    // Seconds of game time the splash is shown; the scene's content sets it (5 there, and 5
    // when the content cannot be read).
    double splashSeconds = 5.0;

    void Start() override;

private:
    engine::Routine SceneLoading();
};

}  // namespace game
