// Puts the settings popup and the daily bonus on a menu whose UI a scene builder has built
// (UiBuilder), wiring their buttons by name:
//
//   settingPanel                 carries SettingsPopUp
//     SoundBtnClick              button; holds soundButtonImages[0] (off look) and [1] (on look)
//     MusicBtnClick              button; holds musicButtonImages[0] and [1]
//     SetQualityButton(i)        button, i = 0, 1, 2; holds the image qualityImages[i]
//     CloseBtnClick              button
//   dailyBonus                   carries DailyRewards (prizes from daily_rewards.json) and
//                                DailyBonusHandler
//     ClaimDailyReward           button
//
// The quality buttons' two pictures are PNG files named in the menu's document, relative to the
// assets folder:
//
//   "qualitySprites": ["ui/quality_chosen.png", "ui/quality_other.png"]
//
// Whatever is missing is one error line (UiBuilder::Report) and is left out: a missing element
// leaves its field empty and its button uncalled, a missing or bad picture leaves that sprite
// empty (the button is drawn as its colour).
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/menus/DailyBonusHandler.h"
#include "game/menus/SettingsPopUp.h"
#include "game/scenes/UiBuilder.h"

namespace game {

// The popup on `settingPanel`; null, with an error line, when there is no such element.
// `document` is the menu's content (for "qualitySprites"), `contentDir` the assets folder.
SettingsPopUp* AttachSettingsPopUp(UiBuilder& ui, const nlohmann::json& document,
                                   const std::filesystem::path& contentDir);

// The calendar and its handler on `dailyBonus`, the prizes read from contentDir /
// "daily_rewards.json"; `updateCashTxt` redraws the menu's coin labels after a claim. Null,
// with an error line, when there is no such element.
DailyBonusHandler* AttachDailyBonus(UiBuilder& ui, const std::filesystem::path& contentDir,
                                    std::function<void()> updateCashTxt);
// The same with the prizes already read.
DailyBonusHandler* AttachDailyBonus(UiBuilder& ui, std::vector<platform::daily_rewards::DailyPrize> prizes,
                                    std::function<void()> updateCashTxt);

}  // namespace game
