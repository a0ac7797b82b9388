/*
 * Every question and every claim starts from Read, which fetches the stored day and claim date and
 * replaces unusable values with "none". A claim checks the date, works out the next day, writes
 * both values and only then logs and calls the handler. Apart from the two flags that limit
 * logging, the component holds no claim state of its own, so a change to the stored values shows
 * at the next call.
 */
#include "platform/daily_rewards/DailyRewards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/Calendar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"

namespace platform::daily_rewards {

namespace {

// "5 h 03 min 20 s"
std::string FormatWait(double seconds) {
    // Rounded up so that a wait of a fraction of a second does not read as zero. 18199.4 becomes
    // 18200, shown as "5 h 03 min 20 s".
    auto s = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld h %02lld min %02lld s", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

}  // namespace

std::int64_t DailyRewards::Today() const { return world().application().calendar().Today(); }

DailyRewards::Stored DailyRewards::Read() const {
    using engine::PlayerPrefs;
    Stored stored;
    const int count = static_cast<int>(prizes.size());
    const int day = PlayerPrefs::GetInt(kDayKey, 0);
    // The last day itself is valid, as the wrap happens when the next day is worked out. With no
    // prizes a leftover day reads as 0 without a log line, since there is no range to judge it by.
    if (day >= 0 && day <= count) {
        stored.day = day;
    } else if (!badDayLogged_ && count > 0) {
        badDayLogged_ = true;
        engine::Log::Error("DailyRewards on '" + gameObject().name() + "': stored " + std::string(kDayKey) + " " +
                           std::to_string(day) + " is outside 0.." + std::to_string(count) + "; the next claim grants day 1");
    }
    // The key's presence is what tells "never claimed" from a claim on calendar day 0; the value
    // alone could not.
    if (PlayerPrefs::HasKey(kLastClaimDayKey)) {
        const int claimDay = PlayerPrefs::GetInt(kLastClaimDayKey, 0);
        if (claimDay >= 0) {
            stored.claimed = true;
            stored.claimDay = claimDay;
        } else if (!badClaimDayLogged_) {
            badClaimDayLogged_ = true;
            engine::Log::Error("DailyRewards on '" + gameObject().name() + "': stored " + std::string(kLastClaimDayKey) +
                               " " + std::to_string(claimDay) + " is negative; read as never claimed");
        }
    }
    return stored;
}

int DailyRewards::lastClaimedDay() const { return Read().day; }

int DailyRewards::nextDay() const {
    if (prizes.empty()) return 0;
    // With 7 prizes, a stored 0 gives day 1, 6 gives 7, and 7 wraps to 1. The empty check above
    // also prevents a division by zero.
    return Read().day % static_cast<int>(prizes.size()) + 1;
}

bool DailyRewards::CanClaim() const {
    if (prizes.empty()) return false;
    Stored stored = Read();
    return !stored.claimed || Today() > stored.claimDay;
}

double DailyRewards::SecondsUntilNextClaim() const {
    if (prizes.empty()) return std::numeric_limits<double>::infinity();
    Stored stored = Read();
    if (!stored.claimed) return 0;
    // Once the next day has begun the remaining time is no longer positive, and the wait is held
    // at 0.
    return std::max(0.0, world().application().calendar().SecondsUntilDay(stored.claimDay + 1));
}

bool DailyRewards::ClaimDailyReward() {
    const std::string who = "DailyRewards on '" + gameObject().name() + "': ";
    if (prizes.empty()) {
        engine::Log::Info(who + "no prizes; nothing to claim");
        return false;
    }
    Stored stored = Read();
    const std::int64_t today = Today();
    // One test closes the claim both on the same day and on an earlier one; the split below only
    // chooses the message.
    if (stored.claimed && today <= stored.claimDay) {
        const std::string wait = FormatWait(world().application().calendar().SecondsUntilDay(stored.claimDay + 1));
        if (today < stored.claimDay)
            engine::Log::Info(who + "the calendar reads day " + std::to_string(today) + ", before the last claim on day " +
                              std::to_string(stored.claimDay) + "; the next claim opens in " + wait);
        else
            engine::Log::Info(who + "today's prize is already claimed; the next claim opens in " + wait);
        return false;
    }
    const int day = stored.day % static_cast<int>(prizes.size()) + 1;
    // Stored before anyone is told, so a handler that claims again (or fails) cannot double it.
    engine::PlayerPrefs::SetInt(kDayKey, day);
    // The store takes 32-bit values, so the 64-bit day is clamped to fit. A day before 0 is stored
    // as 0, because a negative one would be read back as never claimed and leave the claim open.
    engine::PlayerPrefs::SetInt(
        kLastClaimDayKey, static_cast<std::int32_t>(std::clamp<std::int64_t>(today, 0, std::numeric_limits<std::int32_t>::max())));
    // A copy, so a handler that changes `prizes` does not pull the prize away from under itself.
    const DailyPrize prize = prizes[static_cast<size_t>(day - 1)];
    engine::Log::Info(who + "day " + std::to_string(day) + " claimed: " + std::to_string(prize.amount) + " " +
                      (prize.targetKey.empty() ? "(nothing)" : prize.targetKey));
    // An empty std::function throws when called. Without a handler the claim still counts and
    // returns true.
    if (onClaim) onClaim(day, prize);
    return true;
}

}  // namespace platform::daily_rewards
