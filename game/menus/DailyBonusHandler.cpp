/*
 * Hooks itself to the calendar's claim callback in Awake, then turns each claim into an event, a
 * possible coin credit and a label redraw, in that order, so the redraw comes after the balance
 * has changed.
 */
#include "game/menus/DailyBonusHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"

namespace game {

using platform::daily_rewards::DailyPrize;
using platform::daily_rewards::DailyRewards;

std::string DailyBonusHandler::CollectedEventName(int day) {
    return "Day_" + std::to_string(day) + "_Reward_Collected";
}

void DailyBonusHandler::Awake() {
    if (!dailyRewards) dailyRewards = engine::HandleOf(GetComponent<DailyRewards>());
    DailyRewards* rewards = dailyRewards.Get();
    if (!rewards) {
        engine::Log::Error("DailyBonusHandler on " + gameObject().name() +
                           ": no daily-rewards calendar; no claim is answered");
        return;
    }
    // The callback holds a handle rather than a bare this, so a claim that arrives after this
    // component is gone does nothing.
    rewards->onClaim = [self = engine::HandleOf(this)](int day, const DailyPrize& prize) {
        if (DailyBonusHandler* handler = self.Get()) handler->OnRewardClaimed(day, prize);
    };
}

void DailyBonusHandler::OnRewardClaimed(int day, const DailyPrize& prize) {
    LogEvent(world(), CollectedEventName(day));
    // SetTotalStars is given the prize amount, not a new balance. A prize with an empty key falls
    // through both branches: no credit and no log line.
    if (prize.targetKey == PrefKey::TotalStars)
        Constant::SetTotalStars(prize.amount);
    else if (!prize.targetKey.empty())
        engine::Log::Error("DailyBonusHandler: day " + std::to_string(day) + "'s prize names \"" +
                           prize.targetKey + "\", which the game does not credit; nothing is added");
    if (updateCashTxt) updateCashTxt();
}

}  // namespace game
