// The daily-bonus calendar: one prize a calendar day, day 1 first. A claim is open when no day
// has been claimed yet, or when the calendar clock (engine/core/Calendar.h, through the world's
// application) reads a later calendar day than the last claim; it grants the prize of the day
// after the one claimed last, so the count goes on across missed days. After the last prize
// day the count wraps to day 1.
//
// The calendar keeps its state in the preference store under keys of its own (kDayKey,
// kLastClaimDayKey) and reads it at each call, so several calendars or a restart see the same
// state. A clock set backwards grants nothing: a calendar day before or equal to the last
// claim's keeps the claim closed, and the stored day never moves back, so no claim opens
// until the clock passes the last claim's day again.
//
// The game's handler subscribes to `onClaim`, which a successful claim calls after the claim
// is stored; the calendar itself credits nothing. Bad stored values (a day outside the prize
// list, a negative claim day) are logged once per component and read as documented below.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "platform/daily_rewards/DailyPrizes.h"

namespace platform::daily_rewards {

// The number (1-based) of the day claimed last; absent or 0: none. A value outside 1 to the
// number of prizes is logged and the next claim grants day 1.
inline constexpr std::string_view kDayKey = "DailyRewards.Day";
// The calendar day (whole days since 1970-01-01 in the calendar's zone) of the last claim;
// absent: never claimed. A negative value is logged and read as never claimed.
inline constexpr std::string_view kLastClaimDayKey = "DailyRewards.LastClaimDay";

class DailyRewards : public engine::Component {
public:
    // Day n's prize is prizes[n - 1]; no prizes: no claim ever opens. The scene builder fills it
    // (LoadDailyPrizes).
    std::vector<DailyPrize> prizes;
    // Called with the day claimed (1-based) and its prize, after the claim is stored.
    std::function<void(int day, const DailyPrize& prize)> onClaim;

    // The claim button's operation: claims the next day's prize when a claim is open and
    // returns true; otherwise logs one line saying when the next claim opens and returns false.
    bool ClaimDailyReward();

    // True when a claim is open now.
    bool CanClaim() const;
    // The day (1-based) the next claim grants; 0 with no prizes.
    int nextDay() const;
    // The day claimed last (1-based), 0 when none.
    int lastClaimedDay() const;
    // Seconds until a claim opens: 0 when one is open, infinity with no prizes.
    double SecondsUntilNextClaim() const;

private:
    struct Stored {
        int day = 0;                  // last claimed day, within 0..prizes.size()
        bool claimed = false;         // a claim day is stored
        std::int64_t claimDay = 0;    // its calendar day
    };
    Stored Read() const;
    std::int64_t Today() const;

    mutable bool badDayLogged_ = false;
    mutable bool badClaimDayLogged_ = false;
};

}  // namespace platform::daily_rewards
