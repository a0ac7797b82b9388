// The splash scene's component: prepares a fresh install's saved progress, shows the splash
// for five seconds of game time, then opens the main menu — or, until the first level has
// been entered once, the game scene directly.
#pragma once

#include "engine/core/Component.h"

namespace game {

class SplashScript : public engine::Component {
public:
    void Start() override;

private:
    engine::Routine SceneLoading();
};

}  // namespace game
