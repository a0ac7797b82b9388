// Builds a character or vehicle model from a description in data: a humanoid skeleton whose joints the
// description may move, pieces of surface bound to its bones (lofted limbs, lathed heads,
// bevelled boxes, extruded profiles), materials, and the clips of a shared clip library that
// the description picks for each state. A sixth hero is a new description, not new code.
//
// Description (JSON):
//   {"name": "black_spider",
//    "joints": {"shoulderL": [-0.23, 1.52, 0], ...},      moves joints (R mirrors L)
//    "materials": [{"name": "suit", "metallic": 0, "roughness": 0.8, "emissive": [r, g, b]}],
//    "pieces": [{"kind": "loft", "bone": "upperArmL", "from": "shoulderL", "to": "elbowL",
//                "rings": [[t, rx, rz], ...], "sides": 10, "arc": [deg0, deg1],
//                "color": [r, g, b], "material": "suit", "mirror": true}, ...],
//    "clips": {"idle": "idle", "fly": "fly_fist", ...}}     state -> library clip
// Points are a joint name, a joint name with "offset", or [x, y, z] in metres (engine space:
// x right, y up, the hero facing +z). Kinds:
//   loft     rings along from -> to: t in 0..1, radii across (rx along "side", default x) and
//            rz; a ring of radius 0 closes the end; "arc" makes an open panel; "blend" (0..1)
//            is how much of the start weighs on the parent bone.
//   box      "at", "size", "rotation" (Euler degrees), "bevel" (metres)
//   extrude  "at", "points" ([[x, y], ...] a star-shaped outline), "depth", "facing" (the
//            outline's normal), "up" (its y axis), "scale"
//   profile  "points" ([[z, y], ...] a side outline, any simple polygon) extruded across x,
//            "width" wide about "at" (default the origin), narrowing to "widthTop" at the
//            outline's top, the side faces inset by "bevel" and chamfered: a car's body or roof
// "mirror": true adds the piece again on the other side (x negated, L and R swapped).
// Materials may give a base "color" [r, g, b, a]: an alpha under 1 is see-through (glass).
//
// Vehicles ("rig": "vehicle") have no skeleton: a node "body" at the ground under the car's
// middle and the wheel nodes wheelFL, wheelFR, wheelRL, wheelRR at their hubs, which the game
// turns to roll (about x) and steer (about y). Pieces name "body" (or a wheel) as their bone.
//   "wheels": {"radius": 0.35, "width": 0.28, "track": 0.84, "front": 1.45, "rear": -1.45,
//              "sides": 16, "tyre": [[r, out], ...], "rim": [[r, out], ...], "slots": 1,
//              "tyreColor": [...], "tyreMaterial": "tyre", "rimColor": [...], "rimMaterial": "rim"}
//   lathes a tyre and a rim on every hub: rings of radius r (of the wheel's radius) at `out`
//   (0 the wheel's inner face, 1 its outer face, of its width); the rim's ring band "slots"
//   alternates with the tyre's colour, so the wheel is seen to turn.
//
// Clip library (JSON): {"clips": {"walk": {"duration": 1, "keys": [{"t": 0, "pose":
//   {"thighL": [x, y, z], ...}, "move": {"root": [x, y, z]}}, ...]}}}: rotations in Euler
// degrees about the bone's own axes at rest (which are the model's: x right, y up, z forward),
// x positive swinging a hanging limb backwards; "move" translates a bone from its rest place.
// A bone a clip does not name rests.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/model/Model.h"

namespace tools {

// How much of the description a model holds. The low-detail mesh (drawn far away and at the low
// quality level) has the same nodes, bones, materials and clips as the full one, so one pose
// moves either; its lofts and wheels have half the segments, its boxes and profiles no bevels,
// and it leaves out every piece under 8 cm on every side (a piece's "low": true keeps it,
// "low": false leaves it out whatever its size).
enum class Detail { Full, Low };

// The model the description gives, or nullopt with one line in `error`.
std::optional<engine::model::Model> BuildModel(const nlohmann::json& description, const nlohmann::json& clipLibrary,
                                               std::string& error, Detail detail = Detail::Full);

}  // namespace tools
