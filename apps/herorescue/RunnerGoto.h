// The scenario runner's `goto pickup|drop|water|marker`: steers the current player with
// PlayerSteering (the hero flies straight; the vehicle follows the roads) until the player's body
// touches the level's pick-up or drop point, or the nearest water volume or landing marker.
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
