// The builder of the loading-screen scene ("Loading", no build index): the screen played between
// the main menu's play and the game scene. A superhero figure stands before the camera with a
// magic ball; at 2 s the dummy ball shows, at 5.5 s the ball is thrown at the camera and smashes
// the glass pane in front of it (crack, breaking-glass sound, loading canvas), and at 10 s the
// game scene loads (LoadingScreenCharacter, MagicBall, brokenGlassVR, LoadingScreenManager).
//
//   scenes/Loading.json
//   {
//     "camera":    {"position": [x, y, z], "turn": [x, y, z]},  // turn (Euler degrees, optional):
//                                        // the window looks through this camera
//     "set":       <render description, see game/gameplay/LevelContent.h: the rooftop and the
//                   skyline around the figure; optional>,
//     "pane":      {"position": [x, y, z], "size": [w, h, d], "repairSpeed": 64, "color": [r, g, b, a]},
//     "hero":      {"position": [x, y, z], "size": [w, h, d], "color": [r, g, b, a],
//                   "figure": "selected",   // optional: the selected hero as the menu shows
//                                           // it (its render description) in place of the capsule
//                   "turn": [x, y, z]},     // optional Euler degrees
//     "ball":      {"position": [x, y, z], "diameter": d, "throwSpeed": 12, "color": [r, g, b, a]},
//     "particles": {"position": [x, y, z], "size": [w, h, d], "color": [r, g, b, a]},
//     "brokenGlassSound": {"from": Hz, "to": Hz, "seconds": s},
//     "ui": <element, see UiBuilder.h: the loading canvas, named "canvasObj">
//   }
//
// The ball's position is relative to the hero (it is the hero's child until it is thrown).
// Each bad or missing value is one error line and keeps the default the builder documents in
// its .cpp (the scene still plays and still loads the game scene at 10 s); without a "ui"
// element, or with a root not named "canvasObj", an empty canvas of that name is made.
#pragma once

#include <filesystem>

#include "engine/core/World.h"

namespace game {

void BuildLoading(engine::World& world, const std::filesystem::path& contentDir);

}  // namespace game
