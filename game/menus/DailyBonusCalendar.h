// The daily bonus panel's display: one tile a prize day, claimed days ticked, today's tile
// highlighted (claimable or already claimed), a line naming today's and the next prize, the
// claim button's label and colour, and the coin balance the moment the panel opens. It only
// shows the calendar (platform/daily_rewards) and the saved balance; it claims, credits and
// saves nothing.
//
// What the tiles show follows the calendar's rules: the count goes on across missed days, and
// after the last prize day it starts again at day 1 with no day ticked.
//
//   state                          ticked        highlighted    next prize
//   no claim yet                   none          day 1, open    day 2
//   day d claimed on an earlier    1..d          day d+1, open  day d+2
//     calendar day
//   day d claimed today            1..d          day d, taken   day d+1
//   the last day claimed earlier   none          day 1, open    day 2
//
// (day numbers wrap after the last prize day).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "platform/daily_rewards/DailyRewards.h"

namespace game {

// What the calendar shows for a stored state.
struct DailyCalendarView {
    std::vector<bool> ticked;  // per day, day 1 first
    int today = 0;             // the highlighted day (1-based); 0: none
    bool todayOpen = false;    // today's prize can be claimed now
    int nextDay = 0;           // the prize after today's (1-based); 0 without prizes
    bool operator==(const DailyCalendarView&) const = default;
};

// The view of a calendar of `dayCount` prizes whose last claimed day is `lastClaimedDay` (0:
// none), with a claim open now or not.
DailyCalendarView ViewOfDailyCalendar(int dayCount, int lastClaimedDay, bool claimOpen);

// "250 coins" for a prize credited to the coin balance; "nothing" for a prize that grants
// nothing; otherwise the amount and the key it names.
std::string DailyPrizeText(const platform::daily_rewards::DailyPrize& prize);

class DailyBonusCalendar : public engine::Component {
public:
    // One day's tile: the tick shown on a claimed day, the highlight shown on today's, and the
    // day's label ("Day n", "Today" on today's tile).
    struct Tile {
        engine::Handle<engine::GameObject> tick;
        engine::Handle<engine::GameObject> highlight;
        engine::Handle<engine::Text> dayLabel;
    };

    engine::Handle<platform::daily_rewards::DailyRewards> dailyRewards;
    std::vector<Tile> tiles;                    // day 1 first; days beyond it are not drawn
    engine::Handle<engine::Text> balanceTxt;    // the panel's coin label
    engine::Handle<engine::Text> nextPrizeTxt;  // today's and the next prize in words
    engine::Handle<engine::Text> claimLabel;    // the claim button's label
    engine::Handle<engine::Image> claimImage;   // the claim button's face

    // Redraws everything from the calendar and the saved balance.
    void Refresh();
    // What is on screen since the last Refresh.
    const DailyCalendarView& shown() const { return shown_; }

    void OnEnable() override { Refresh(); }
    // Redraws when the stored state or the open claim changes (a new calendar day while open).
    void Update() override;

private:
    DailyCalendarView shown_;
};

}  // namespace game
