/*
 * Alternates one steering step with one frame of the game, so that each step sees the world the
 * previous frame left, until steering reports an end or the script ends.
 */
#include "apps/herorescue/RunnerGoto.h"

#include "apps/herorescue/PlayerSteering.h"

namespace app {

bool Goto(ScriptSession& s, const ScriptCommand& c) {
    const std::string& what = c.args[1].word;
    SteerGoal goal = SteerGoal::Pickup;
    for (SteerGoal g : {SteerGoal::Pickup, SteerGoal::Drop, SteerGoal::Water, SteerGoal::Marker})
        if (what == SteerGoalWord(g)) goal = g;
    PlayerSteering steering(s.world(), goal, kGotoGameSeconds, kGotoRealSeconds);
    while (!s.ended()) {
        switch (steering.Step()) {
            case PlayerSteering::Status::Reached:
                return true;
            case PlayerSteering::Status::Failed:
                return s.Fail(c, steering.failure().expected, steering.failure().got);
            case PlayerSteering::Status::Steering:
                s.Advance();
                break;
        }
    }
    // The game quit on the way. That ends the script and does not count as a failed expectation.
    return true;
}

}  // namespace app
