// The level screen's buttons, generated when the menu scene is built: one per level of the
// content, laid out by a description in the menu's content, so a new level needs no edit of the
// menu. In a "children" list of the menu's UI, the element
//
//   {"levelButtons": {"columns": 5,                 // buttons a row
//                     "first": [x, y],              // anchoredPosition of level 1's button
//                     "spacing": [dx, dy],          // from one column / row to the next
//                     "button": { …element… }}}     // one level's button, glow, label and lock
//
// stands for `count` elements, the button element once per level: in every text of it
// (names included) "{i}" becomes the level's index (0-based) and "{n}" its number, and its
// rect's anchoredPosition is first + (column × dx, row × dy). The names follow the naming rule
// of objects (`levelsList[i]`, `lockimages[i]`), which the level controller and the scenario
// runner look up.
#pragma once

#include <nlohmann/json.hpp>

#include "game/scenes/UiBuilder.h"

namespace game {

// Replaces, in `element` and everything under it, each "levelButtons" element of a children
// list by the `count` buttons it describes. A bad description is one error line through
// `report` and gives no buttons.
void ExpandLevelButtons(nlohmann::json& element, int count, UiBuilder& report);

}  // namespace game
