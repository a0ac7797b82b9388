// The loading screen's timeline, from the moment the character starts, in game seconds:
// at 2 the dummy ball is shown; at 5.5 the dummy and the manager's particles are hidden and the
// real ball is shown (it throws itself at the camera as it starts, see MagicBall); at 10 the
// game scene is loaded, whatever happened to the ball. The waits stand still while the time
// scale is 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace game {

class LoadingScreenCharacter : public engine::Component {
public:
    static constexpr double kDummyBallSeconds = 2;
    static constexpr double kThrowSeconds = 5.5;
    static constexpr double kLoadSeconds = 10;

    // The ball that is thrown; inactive at first.
    engine::Handle<engine::GameObject> magicBallOriginal;
    // The ball shown before the throw; inactive at first.
    engine::Handle<engine::GameObject> magicBallDummy;

    // Shows the dummy ball.
    void ActivateDummyMagicBall();
    // Hides the dummy ball and, when there is a loading manager, its particles; shows the ball.
    void ActivateMagicBall();
    // Waits kLoadSeconds of game time, loads the game scene and stops this component's routines.
    engine::Routine LoadScene();

    void Start() override;
};

}  // namespace game
