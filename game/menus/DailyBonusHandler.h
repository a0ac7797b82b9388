// The game's side of the daily bonus: the daily-rewards calendar (platform/daily_rewards) keeps
// the day count, the waiting time and the prize list; when the player claims the prize of day n,
// this handler sends the event "Day_" + n + "_Reward_Collected", credits a prize whose target key
// is "TotalStars" to the coin balance (Constant::SetTotalStars, which flushes the store) and asks
// the menu to redraw its coin labels (`updateCashTxt`, the menu's UpdateCashTxt). A prize with
// any other target key is logged and credits nothing; the event and the redraw still happen.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "platform/daily_rewards/DailyRewards.h"

namespace game {

class DailyBonusHandler : public engine::Component {
public:
    // The calendar whose claims this handler answers; when unset at Awake, the one on this
    // object. The handler subscribes to its onClaim as it wakes.
    engine::Handle<platform::daily_rewards::DailyRewards> dailyRewards;
    // Redraws the menu's coin labels; the scene builder sets it. Unset: no redraw.
    std::function<void()> updateCashTxt;

    // What a claim of `day` with `prize` does (called by the calendar after the claim is stored).
    void OnRewardClaimed(int day, const platform::daily_rewards::DailyPrize& prize);

    void Awake() override;

    // "Day_" + day + "_Reward_Collected".
    static std::string CollectedEventName(int day);
};

}  // namespace game
