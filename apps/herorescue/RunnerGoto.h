// The scenario runner's `goto pickup|drop|water|marker`: steers the current player (the hero on
// foot, or the vehicle once it drives) with the platform autopilots, through the same input a
// player's controls write, to the current level's pick-up or drop point, or the nearest water
// volume ("Liquid") or landing marker ("GreenCP"), until the player's body touches it. The
// vehicle follows the town's roads (the shortest way along the road graph), then drives to the
// point; the hero flies straight (rising over what stands in the way).
//
// Fails after 180 s of game time, or 600 s of real time while the game is frozen, when there is
// no level controller, or when the target is not in play (the drop point before the pick-up).
#pragma once

#include "apps/herorescue/RunnerCommands.h"

namespace app {

inline constexpr double kGotoGameSeconds = 180;
inline constexpr double kGotoRealSeconds = 600;

bool Goto(ScriptSession& session, const ScriptCommand& command);

}  // namespace app
