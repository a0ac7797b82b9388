// The campaign played headless as a player plays it (`herorescue --headless --autoplay`): from
// the launch into the first level, then level after level through the completion panel's
// NextLevel, until the main menu loads after the last level (20 as shipped). In each level it taps the objective
// panel's okBtn once it shows, steers to the pick-up and then to the drop point with
// PlayerSteering (the autopilots of the runner's `goto`; the game's own respawn after water is
// steered on from), waits through the closing cut scene and the completion panel's coin
// count-up, and taps NextLevel. A level lost on the countdown is played again from the game-over
// panel's Retry(true), up to kAutoplayTries plays of the level. Frames run back to back on the
// virtual clock, never paced to real time.
//
// Out: one line per completed level, written as it completes:
//   level=N stars=S coins=C seconds=T tries=K
// N the level number; S its rating (1..3) on the play that completed it; C the coins the store
// credited for it (the change of "TotalStars"); T the game seconds from its first scene load to
// its completion panel, lost plays included, with one decimal; K its plays (1 when none was lost).
//
// Err: nothing while all goes well. One line `herorescue: autoplay: level N try K lost: WHY` for
// each lost play that is played again, and one line that ends the run:
//   herorescue: autoplay: level N: WHY      (or without "level N: " before the first level)
// WHY names the step (the objective panel, goto pickup / drop, the completion panel, the
// count-up, a button) and, on the way to a point, where the player is: see PlayerSteering.
//
// A launch that lands on the main menu (a returning player's store; an opening cut scene on the
// way is waited through) goes into a level through the menu's buttons: the stored hero
// ("SelectedPlayer"; when not owned, the owned one nearest below it, said in one line on err)
// and the highest unlocked level, through the loading screen.
//
// Exit status (returned): 0 once the main menu loaded after the last level; 1 when a level could not
// be completed, when the way through the menu into a level is blocked, or when the game quit.
#pragma once

#include <iosfwd>

#include "apps/herorescue/GameHost.h"

namespace app {

// Plays of one level before the run stops on it.
inline constexpr int kAutoplayTries = 3;

// Plays the campaign on a launched host with frames of frameSeconds; returns the exit status.
int PlayCampaign(GameHost& host, double frameSeconds, std::ostream& out, std::ostream& err);

}  // namespace app
