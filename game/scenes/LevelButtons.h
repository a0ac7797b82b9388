// The level screen's buttons and the character screen's cards, generated when the menu scene is built: one per level of the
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
//
// Likewise the element
//
//   {"heroCards": {"card": { …element… },            // one hero's card (`pages[i]`)
//                  "priceText": "  -  {price} coins"}}
//
// stands for one card per hero of the content, in index order: "{i}" becomes the hero's index,
// "{n}" its number, "{name}" its display name and "{price}" the priceText with the hero's price
// written in (nothing for a hero that costs nothing).
//
// And the element
//
//   {"dailyTiles": {"columns": 7, "first": [x, y], "spacing": [dx, dy],
//                   "tile": { …element… }}}    // one day's tile
//
// stands for one tile per prize of the daily-bonus calendar, laid out as the level buttons:
// "{i}" becomes the day's index (0-based), "{n}" its number and "{amount}" its prize's amount.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/scenes/UiBuilder.h"
#include "platform/daily_rewards/DailyPrizes.h"

namespace game {

// Replaces, in `element` and everything under it, each "levelButtons" element of a children
// list by the `count` buttons it describes. A bad description is one error line through
// `report` and gives no buttons.
void ExpandLevelButtons(nlohmann::json& element, int count, UiBuilder& report);

// What a hero's card shows.
struct HeroCard {
    std::string displayName;
    int price = 0;
};
// Replaces each "heroCards" element by one card per entry of `heroes`, as for the level buttons.
void ExpandHeroCards(nlohmann::json& element, const std::vector<HeroCard>& heroes, UiBuilder& report);

// Replaces each "dailyTiles" element by one tile per prize of `prizes`.
void ExpandDailyTiles(nlohmann::json& element, const std::vector<platform::daily_rewards::DailyPrize>& prizes,
                      UiBuilder& report);

}  // namespace game
