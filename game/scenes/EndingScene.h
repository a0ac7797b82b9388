// The builder of the ending ("Ending", no build index), played after the last level: the five
// heroes of heroes.json stand together in the town while the camera moves over them on its path,
// the credits roll up over the picture, and after the length the main menu loads; the skip button
// "endingSkipBtn" loads it at once (EndingCredits).
//
//   scenes/Ending.json
//   {
//     "length": 20,                      // seconds of real time; at its end "MainMenu" loads
//     "shot":   {"keys": [KEY, ...]},    // the camera's path (a virtual camera the brain follows)
//     "heroes": [{"position": [x, y, z], "rotation": [x, y, z]}, ...],   // by hero index
//     "props":  ["…"],                   // see StoryBuilder.h
//     "credits": {"lines": ["…", ...], "from": y, "to": y},   // the label's anchored height rolls
//                                        // from `from` to `to` over the length
//     "ui": <element, see UiBuilder.h, holding the label "credits" and the button "endingSkipBtn">
//   }
//   KEY: see StoryBuilder.h
//
// Each bad value is one error line naming the file and where in it the value sits, and is
// skipped: a hero without its pose stands at the origin, a bad key is left out, a bad length
// keeps 20 s, a missing label or button leaves the credits or the skip out. The ending still
// plays and still ends in the main menu. Objects: "Main Camera" (the brain), "cutSceneShot",
// "endingHeroes" with "players[i]" (one per hero), "EndingCredits", "cutSceneTimeline".
#pragma once

#include <filesystem>

#include "engine/core/World.h"

namespace game {

// Seconds the ending lasts when the content does not say.
inline constexpr double kEndingLength = 20;

void BuildEnding(engine::World& world, const std::filesystem::path& contentDir);

}  // namespace game
