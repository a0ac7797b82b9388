/*
 * Works out which days to tick and highlight, then writes that to the panel's widgets.
 * ViewOfDailyCalendar is a pure function of the stored state. Refresh keeps its result in shown_
 * and draws it, and Update recomputes it every frame, redrawing only on a difference.
 */
#include "game/menus/DailyBonusCalendar.h"

#include <cstddef>

#include "game/gameplay/Constant.h"

namespace game {

using platform::daily_rewards::DailyPrize;
using platform::daily_rewards::DailyRewards;

namespace {

// The claim button's face: the house's positive green while a claim is open, slate once taken.
constexpr engine::Color kClaimOpen{0.180f, 0.800f, 0.443f, 1};
constexpr engine::Color kClaimTaken{0.353f, 0.392f, 0.471f, 1};

}  // namespace

DailyCalendarView ViewOfDailyCalendar(int dayCount, int lastClaimedDay, bool claimOpen) {
    DailyCalendarView view;
    if (dayCount <= 0) return view;
    view.ticked.assign(static_cast<std::size_t>(dayCount), false);
    // A stored day outside the list counts as no claim, for example day 12 with only 7 prizes.
    const int last = lastClaimedDay >= 1 && lastClaimedDay <= dayCount ? lastClaimedDay : 0;
    view.todayOpen = claimOpen;
    // Open: today grants the day after the last claim, a new round after the last day. Taken:
    // today is the day just claimed.
    view.today = claimOpen ? last % dayCount + 1 : last;
    // With 7 days and day 7 claimed earlier, today is 7 % 7 + 1 = 1, so nothing is ticked and the
    // row starts afresh. If day 7 was claimed today, all seven stay ticked.
    const int tickedUpTo = claimOpen ? view.today - 1 : last;
    for (int day = 1; day <= tickedUpTo; ++day) view.ticked[static_cast<std::size_t>(day - 1)] = true;
    // When nothing is claimed and no claim is open, today is 0 and this still gives day 1.
    view.nextDay = view.today % dayCount + 1;
    return view;
}

std::string DailyPrizeText(const DailyPrize& prize) {
    if (prize.targetKey.empty()) return "nothing";
    if (prize.targetKey == PrefKey::TotalStars) return std::to_string(prize.amount) + " coins";
    return std::to_string(prize.amount) + " " + prize.targetKey;
}

void DailyBonusCalendar::Refresh() {
    const DailyRewards* rewards = dailyRewards.Get();
    const int count = rewards ? static_cast<int>(rewards->prizes.size()) : 0;
    shown_ = rewards ? ViewOfDailyCalendar(count, rewards->lastClaimedDay(), rewards->CanClaim()) : DailyCalendarView{};

    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // There may be more tiles than prize days; the size test leaves the extra ones unticked.
        const bool ticked = i < shown_.ticked.size() && shown_.ticked[i];
        const bool today = static_cast<int>(i) + 1 == shown_.today;
        if (engine::GameObject* tick = tiles[i].tick.Get()) tick->SetActive(ticked);
        if (engine::GameObject* highlight = tiles[i].highlight.Get()) highlight->SetActive(today);
        if (engine::Text* label = tiles[i].dayLabel.Get()) label->text = today ? "Today" : "Day " + std::to_string(i + 1);
    }
    if (engine::Text* label = balanceTxt.Get()) label->text = std::to_string(Constant::GetTotalStars());

    // Reads `rewards` unchecked and needs a day of 1 or more, so call it only when count is above
    // 0.
    const auto prizeOf = [&](int day) { return DailyPrizeText(rewards->prizes[static_cast<std::size_t>(day - 1)]); };
    std::string line;
    if (count > 0 && shown_.today > 0 && shown_.todayOpen)
        line = "Today: " + prizeOf(shown_.today) + "   Tomorrow: " + prizeOf(shown_.nextDay);
    else if (count > 0)
        line = "Come back tomorrow for " + prizeOf(shown_.nextDay);
    if (engine::Text* label = nextPrizeTxt.Get()) label->text = line;
    // Without prizes the button keeps its open look, though todayOpen is false.
    if (engine::Text* label = claimLabel.Get()) label->text = shown_.todayOpen || count == 0 ? "Claim" : "Claimed";
    if (engine::Image* face = claimImage.Get()) face->color = shown_.todayOpen || count == 0 ? kClaimOpen : kClaimTaken;
}

void DailyBonusCalendar::Update() {
    const DailyRewards* rewards = dailyRewards.Get();
    if (!rewards) return;
    // Only the calendar's view is compared, so a change in the coin balance alone does not redraw
    // the label.
    if (ViewOfDailyCalendar(static_cast<int>(rewards->prizes.size()), rewards->lastClaimedDay(), rewards->CanClaim()) !=
        shown_)
        Refresh();
}

}  // namespace game
