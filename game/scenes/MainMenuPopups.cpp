/*
 * Adds behaviour to the settings popup and daily-bonus panel that already stand in the scene, and
 * chains the menu's own reactions onto theirs. The settings come first, then the daily bonus,
 * whose handler also gets the calendar. The callbacks made here hold handles and test them on each
 * run, so they do nothing once their target is gone.
 */
#include "game/scenes/MainMenuPopups.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/menus/DailyBonusCalendar.h"
#include "game/menus/UI_Controller.h"
#include "game/scenes/MenuPopups.h"

namespace game {
namespace {

// Null both when no element has the name and when the element has no Text.
engine::Text* TextOf(UiBuilder& ui, const std::string& name) {
    engine::GameObject* o = ui.Find(name);
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

// The calendar display on the handler's panel; a claim redraws it after the coin labels.
void AttachDailyCalendar(UiBuilder& ui, DailyBonusHandler& handler) {
    auto* calendar = handler.gameObject().AddComponent<DailyBonusCalendar>();
    calendar->dailyRewards = handler.dailyRewards;
    const auto* rewards = handler.dailyRewards.Get();
    std::size_t days = rewards ? rewards->prizes.size() : 0;
    // The first day's tick answers for the whole row. Without it the count drops to 0 and no tiles
    // are looked up.
    if (days > 0 && !ui.Built("dailyTileTick[0]")) {
        ui.Report("dailyTiles", "no day tiles were built; the daily bonus shows no calendar");
        days = 0;
    }
    for (std::size_t i = 0; i < days; ++i) {
        // Built up in steps: "[" + std::to_string(i) trips GCC 12's -Wrestrict at -O3.
        std::string index = "[";
        // Day 2 gives "[2]", and so "dailyTileTick[2]".
        index += std::to_string(i);
        index += ']';
        calendar->tiles.push_back({engine::HandleOf(ui.Find("dailyTileTick" + index)),
                                   engine::HandleOf(ui.Find("dailyTileToday" + index)),
                                   engine::HandleOf(TextOf(ui, "dailyTileDay" + index))});
    }
    calendar->balanceTxt = engine::HandleOf(TextOf(ui, "dailyRewardTxt"));
    calendar->nextPrizeTxt = engine::HandleOf(TextOf(ui, "dailyNextPrizeTxt"));
    calendar->claimLabel = engine::HandleOf(TextOf(ui, "ClaimDailyRewardLabel"));
    if (engine::GameObject* claim = ui.Find("ClaimDailyReward"))
        calendar->claimImage = engine::HandleOf(claim->GetComponent<engine::Image>());
    // The old callback is moved into the new one before the assignment replaces it. Without that,
    // a claim would no longer redraw the coin labels.
    handler.updateCashTxt = [redraw = std::move(handler.updateCashTxt), self = engine::HandleOf(calendar)] {
        // Calling an empty std::function throws, so it is tested first.
        if (redraw) redraw();
        if (DailyBonusCalendar* c = self.Get()) c->Refresh();
    };
}

}  // namespace

void AttachMainMenuPopups(const MainMenuUi& menu) {
    const engine::Handle<UI_Controller> controller = engine::HandleOf(&menu.controller);
    static const nlohmann::json kNoDocument = nlohmann::json::object();
    if (AttachSettingsPopUp(menu.ui, menu.document ? *menu.document : kNoDocument, menu.contentDir)) {
        // Listeners run in the order added: the popup's own close first, then back to the menu.
        if (engine::GameObject* close = menu.ui.Find("CloseBtnClick"))
            if (auto* button = close->GetComponent<engine::Button>())
                button->onClick.AddListener([controller] {
                    if (UI_Controller* c = controller.Get()) c->MainMenuPanel();
                });
    }
    auto redraw = [controller] {
        if (UI_Controller* c = controller.Get()) c->UpdateCashTxt();
    };
    // Passing on the prizes the menu has loaded keeps the bonus in step with the tiles built from
    // them.
    DailyBonusHandler* handler = menu.dailyPrizes ? AttachDailyBonus(menu.ui, *menu.dailyPrizes, redraw)
                                                  : AttachDailyBonus(menu.ui, menu.contentDir, redraw);
    if (handler) AttachDailyCalendar(menu.ui, *handler);
}

}  // namespace game
