// Steers the current player of the level being played (the hero on foot, or the vehicle once it
// drives) with the platform autopilots, through the same input a player's controls write, to the
// level's pick-up or drop point, or the nearest water volume ("Liquid") or landing marker
// ("GreenCP"), until the player's body touches it. The vehicle follows the town's roads (the
// shortest way along the road graph), then drives the last metres on a held pedal; the hero flies
// straight (rising over what stands in the way). A player moved by a respawn after water is
// steered on from where it was put (the vehicle's road route planned again).
//
// The runner's `goto` and the campaign autoplay both drive it: call Step() once before each
// frame until it says Reached or Failed.
//
// Fails after `gameSeconds` of game time, or `realSeconds` of real time while the game is frozen,
// when there is no level controller, or when the target is not in play (the drop point before
// the pick-up).
#pragma once

#include <memory>
#include <string>

#include "engine/core/World.h"

namespace app {

enum class SteerGoal { Pickup, Drop, Water, Marker };

// "pickup", "drop", "water", "marker": the word `goto` takes.
const char* SteerGoalWord(SteerGoal goal);

class PlayerSteering {
public:
    enum class Status { Steering, Reached, Failed };
    // What went wrong, as the two halves of "expected …, got …".
    struct Failure {
        std::string expected;
        std::string got;
    };

    PlayerSteering(engine::World& world, SteerGoal goal, double gameSeconds = 180, double realSeconds = 600);
    // Lets go of the controls it still holds.
    ~PlayerSteering();
    PlayerSteering(const PlayerSteering&) = delete;
    PlayerSteering& operator=(const PlayerSteering&) = delete;

    // Looks at the game between two frames: Reached once the player touched the goal, Failed
    // (see failure()) when it cannot get there, Steering while the next frame should run.
    Status Step();
    const Failure& failure() const { return failure_; }

    // Where the steering stands, for a report: the player and its place, the leg of the route it
    // heads for, the distance left to the goal, how long it has not moved, and its respawns.
    std::string Describe() const;
    // Respawns noticed so far (the player put somewhere else between two frames).
    int respawns() const { return respawns_; }

private:
    struct Progress;
    Status Fail(std::string expected, std::string got);

    Failure failure_;
    int respawns_ = 0;
    std::unique_ptr<Progress> progress_;
};

}  // namespace app
