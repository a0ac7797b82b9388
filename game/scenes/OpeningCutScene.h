// The builder of the opening cut-scene scene ("OpeningCutScene", no build index): a short story
// over the town, played once per installation in front of the main menu. The camera sweeps over
// the town from assets/gameplay/town.json, the hero the player chose (TimeLineController casts
// one of the heroes of heroes.json) flies in to the people acting in the street, a
// conversation types its lines with a camera on each speaker (DialogSystem), and when the
// timeline ends the main menu loads. StartCutScene decides at the scene's first frame: a store
// whose "MainCutScene" is not 0 passes straight on to "MainMenu", else it saves 1 and the scene
// plays. The skip button "storySkipBtn" ends the story at once as its end does ("MainCutScene"
// = 1, on to "MainMenu"); the conversation's NextButton moves the lines on.
//
//   scenes/OpeningCutScene.json
//   {
//     "length": 16,                        // seconds of real time; at its end "MainMenu" loads
//     "shot":  {"keys": [KEY, ...]},       // the camera's path (a virtual camera the brain follows)
//     "hero":  {"keys": [KEY, ...]},       // the chosen hero's path
//     "actors": [{"name": "girl", "size": [w, h, d], "color": [r, g, b, a], "keys": [KEY, ...]}],
//                                          // a capsule of that size standing on its place
//     "props": ["BurningCarWest"],         // props of the town shown besides those of every level
//     "activations": [{"object": NAME, "start": s, "end": s}],   // NAME: "hero" or an actor
//     "dialogue": {"start": s, "cameraMovementSpeed": s, "speakers": [NAME, ...],
//                  "lines": [{"speaker": i, "name": "…", "text": "…"}],
//                  "framing": {"distance": m, "faceHeight": m, "faceShare": f, "screenLift": f}},
//                  // optional, each key too: how a speaker's camera frames the face from the
//                  // front (game/menus/DialogSystem.h SpeakerFraming; faceHeight 0: from the figure)
//     "ui": <element, see UiBuilder.h: the conversation panel "dialogPanel" with the labels
//            "nameText" and "dialogText" and the button "NextButton">,
//     "skip": <element holding the button "storySkipBtn">
//   }
//   KEY: {"time": s, "position": [x, y, z], "rotation": [x, y, z]}   (Euler degrees, time order)
//
// Each bad value is one error line naming the file and where in it the value sits, and is
// skipped: a bad key, actor, activation or line is left out, a bad length keeps 16 s, a missing
// or bad "ui" (or label) makes a plain "dialogPanel" (or label) without layout, so the lines
// still show. An unreadable document is one line, and the story is then the town alone. The
// scene still plays and still ends in the main menu; without a "skip" holding the button
// "storySkipBtn" (one line) it cannot be skipped. Objects: "Main Camera" (the brain), "cutSceneShot",
// "cutSceneHero" with "players[i]" (one per hero), the actors by name, "StartCutScene", "cutSceneTimeline".
#pragma once

#include <filesystem>

#include "engine/core/World.h"

namespace game {

// Seconds the story lasts when the content does not say.
inline constexpr double kOpeningCutSceneLength = 16;

void BuildOpeningCutScene(engine::World& world, const std::filesystem::path& contentDir);

}  // namespace game
