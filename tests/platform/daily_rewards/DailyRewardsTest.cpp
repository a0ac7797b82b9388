/*
 * Runs the daily rewards component against a pinned clock and a scoped preference store, and
 * checks when a claim opens, which day it grants and what it stores. The fixture builds a world,
 * pins its calendar, adds the component with three prizes and records each call of the claim
 * handler. Tests then move the clock, claim, and compare the record with the two stored integers.
 * Progress lives in the preferences, so rebuilding the world on the same store stands for a
 * restart. No world tick is run, so all results come from direct calls.
 */
#include "platform/daily_rewards/DailyRewards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"

using engine::PlayerPrefs;
using platform::daily_rewards::DailyPrize;
using platform::daily_rewards::DailyRewards;
using platform::daily_rewards::kDayKey;
using platform::daily_rewards::kLastClaimDayKey;

namespace {

constexpr double kHour = 3600;
// 2027-01-01 12:00:00 UTC, calendar day 20819.
constexpr double kNoonJan1 = 1'798'804'800;
// Whole days since 1970: 1,798,804,800 / 86,400 = 20,819.5, where the half is noon. The two
// constants must change together.
constexpr int kJan1 = 20'819;

struct Claim {
    int day;
    DailyPrize prize;
    // The defaulted comparison covers day and prize, and lets whole vectors of claims be compared
    // at once.
    bool operator==(const Claim&) const = default;
};

// A calendar of three prizes on a world whose clock is pinned at noon on 1 January 2027 (UTC),
// recording every claim its handler hears of.
class DailyRewardsTest : public ::testing::Test {
protected:
    DailyRewardsTest() { Rebuild(); }

    // A fresh world and component on the same preference store, as after a restart.
    void Rebuild(double now = kNoonJan1) {
        // The old world is destroyed by this assignment, and the component with it, so the
        // calendar pointer is stale until it is set again below. A test must not keep its own copy
        // across a rebuild.
        world_ = std::make_unique<engine::World>();
        // The clock is pinned before the component exists, so the component cannot see the real
        // date.
        world_->application().calendar().Pin(now);
        calendar = world_->CreateObject("dailyBonus").AddComponent<DailyRewards>();
        calendar->prizes = {{"TotalStars", 100}, {"TotalStars", 200}, {"Gems", 3}};
        // A rebuild does not empty the claims list, so claims made before and after a restart add
        // up in one record.
        calendar->onClaim = [this](int day, const DailyPrize& prize) { claims.push_back({day, prize}); };
    }
    engine::Calendar& clock() { return world_->application().calendar(); }

    // Declared before the world, so it is destroyed after it: the scoped store is still in place
    // while components are torn down.
    engine::ScopedPlayerPrefs prefs_;
    std::unique_ptr<engine::World> world_;
    DailyRewards* calendar = nullptr;
    std::vector<Claim> claims;
};

// The stored day is the last one granted and the next day is derived from it: nothing stored reads
// as last day 0 and next day 1, and after the claim 1 gives 2.
TEST_F(DailyRewardsTest, TheFirstClaimGrantsDayOneAndStoresTheCalendarsOwnKeys) {
    EXPECT_TRUE(calendar->CanClaim());
    EXPECT_EQ(calendar->nextDay(), 1);
    EXPECT_EQ(calendar->lastClaimedDay(), 0);
    EXPECT_EQ(calendar->SecondsUntilNextClaim(), 0);

    EXPECT_TRUE(calendar->ClaimDailyReward());
    EXPECT_EQ(claims, (std::vector<Claim>{{1, {"TotalStars", 100}}}));
    EXPECT_EQ(PlayerPrefs::GetInt(kDayKey, -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(kLastClaimDayKey, -1), kJan1);
    EXPECT_FALSE(PlayerPrefs::HasKey("TotalStars"));  // crediting is the handler's business
    EXPECT_FALSE(calendar->CanClaim());
    EXPECT_EQ(calendar->nextDay(), 2);
    EXPECT_EQ(calendar->lastClaimedDay(), 1);
    EXPECT_DOUBLE_EQ(calendar->SecondsUntilNextClaim(), 12 * kHour);  // until midnight
}

TEST_F(DailyRewardsTest, ASecondClaimTheSameCalendarDayGrantsNothing) {
    ASSERT_TRUE(calendar->ClaimDailyReward());
    engine::ScopedLogCapture log;
    EXPECT_FALSE(calendar->ClaimDailyReward());
    // Noon plus 12 hours less one second is the last second of 1 January, which is why the second
    // message counts down from 1 second.
    clock().Set(kNoonJan1 + 12 * kHour - 1);  // 23:59:59
    EXPECT_FALSE(calendar->ClaimDailyReward());
    EXPECT_EQ(claims.size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt(kDayKey), 1);
    EXPECT_TRUE(log.Contains("DailyRewards on 'dailyBonus': today's prize is already claimed; the next claim opens in 12 h 00 min 00 s"));
    EXPECT_TRUE(log.Contains("the next claim opens in 0 h 00 min 01 s"));
    // A restart changes nothing.
    Rebuild(kNoonJan1 + 6 * kHour);
    // At 18:00 on the same day the new component can know of the claim only through the stored
    // keys, since the old world is gone.
    EXPECT_FALSE(calendar->CanClaim());
    EXPECT_FALSE(calendar->ClaimDailyReward());
    EXPECT_EQ(claims.size(), 1u);
}

TEST_F(DailyRewardsTest, TheNextCalendarDayOpensTheNextClaim) {
    // Hours after a claim at noon, and whether a claim is open then: the calendar day counts,
    // not 24 hours.
    const struct {
        double hours;
        bool open;
    } cases[] = {{0, false}, {11.99, false}, {12, true}, {12.5, true}, {24, true}, {36, true}, {24 * 30, true}};
    // Starting from noon, 11.99 hours is 23:59:24 and still closed, while 12 is midnight and open.
    // Thirty days later the claim still moves the stored day by one, from 1 to 2.
    for (const auto& c : cases) {
        // The store is cleared before the rebuild, or the claim left by the previous case would
        // close the first one here.
        PlayerPrefs::DeleteAll();
        Rebuild();
        ASSERT_TRUE(calendar->ClaimDailyReward());
        clock().Advance(c.hours);
        EXPECT_EQ(calendar->CanClaim(), c.open) << c.hours;
        EXPECT_EQ(calendar->ClaimDailyReward(), c.open) << c.hours;
        EXPECT_EQ(PlayerPrefs::GetInt(kDayKey), c.open ? 2 : 1) << c.hours;
    }
}

TEST_F(DailyRewardsTest, DaysCountOnAcrossMissedDaysAndWrapAfterTheLastPrize) {
    std::vector<int> days;
    // The gaps put the claims on 1, 2, 7, 8 and 9 January. The five-day gap skips no prize, so the
    // third claim grants day 3, and with three prizes the fourth wraps to day 1.
    for (double gap : {0.0, 24.0, 24.0 * 5, 24.0, 24.0}) {
        clock().Advance(gap);
        ASSERT_TRUE(calendar->ClaimDailyReward()) << gap;
        days.push_back(claims.back().day);
    }
    EXPECT_EQ(days, (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_EQ(claims[2].prize, (DailyPrize{"Gems", 3}));
    // The stored date counts real calendar days, 8 after the first claim, while the prize day
    // counts claims.
    EXPECT_EQ(PlayerPrefs::GetInt(kLastClaimDayKey), kJan1 + 1 + 5 + 1 + 1);
}

TEST_F(DailyRewardsTest, AClockSetBackwardsGrantsNothingExtra) {
    ASSERT_TRUE(calendar->ClaimDailyReward());  // day 1 on 1 January
    clock().Advance(24);
    ASSERT_TRUE(calendar->ClaimDailyReward());  // day 2 on 2 January

    engine::ScopedLogCapture log;
    for (double back : {1.0, 3.0, 400.0}) {  // days back from 2 January noon
        // The target is worked out from a fixed noon, so the steps back do not add up. Three days
        // back is 30 December, day 20817; the claim opens at the start of day 20821, and 3.5 days
        // are the 84 hours in the message.
        clock().Set(kNoonJan1 + 24 * kHour - back * 24 * kHour);
        EXPECT_FALSE(calendar->CanClaim()) << back;
        EXPECT_FALSE(calendar->ClaimDailyReward()) << back;
        EXPECT_EQ(PlayerPrefs::GetInt(kLastClaimDayKey), kJan1 + 1) << back;  // never moves back
    }
    EXPECT_TRUE(log.Contains("the calendar reads day 20817, before the last claim on day 20820; the next claim opens in 84 h 00 min 00 s"));

    // Back to the day of the last claim, then forward: the claim opens only on 3 January.
    clock().Set(kNoonJan1 + 30 * kHour);
    // Thirty hours after the first noon is 18:00 on 2 January, the day of the last claim, so 6
    // hours remain until midnight.
    EXPECT_FALSE(calendar->ClaimDailyReward());
    EXPECT_DOUBLE_EQ(calendar->SecondsUntilNextClaim(), 6 * kHour);
    clock().Advance(6);
    EXPECT_TRUE(calendar->ClaimDailyReward());
    std::vector<int> days;
    for (const Claim& c : claims) days.push_back(c.day);
    EXPECT_EQ(days, (std::vector<int>{1, 2, 3}));
}

TEST_F(DailyRewardsTest, DaysFollowTheCalendarsZone) {
    // The offset moves the day boundary: after one hour it is still 13:00 on 1 January in UTC, yet
    // local midnight has passed, and the day stored is the local one.
    clock().utcOffsetSeconds = 11 * 3600;  // 23:00 on 1 January there
    ASSERT_TRUE(calendar->ClaimDailyReward());
    EXPECT_DOUBLE_EQ(calendar->SecondsUntilNextClaim(), kHour);
    clock().Advance(1);
    EXPECT_TRUE(calendar->ClaimDailyReward());
    EXPECT_EQ(PlayerPrefs::GetInt(kLastClaimDayKey), kJan1 + 1);
}

TEST_F(DailyRewardsTest, AHandlerThatClaimsAgainGetsNothingMore) {
    // Starts as true, so the later check fails if the inner claim is never tried.
    bool inner = true;
    calendar->onClaim = [&](int day, const DailyPrize& prize) {
        claims.push_back({day, prize});
        // The claim must already count as made when the handler runs, or this call would grant
        // again and call the handler once more.
        inner = calendar->ClaimDailyReward();
        calendar->prizes.clear();  // the handler may even change the list
    };
    EXPECT_TRUE(calendar->ClaimDailyReward());
    EXPECT_FALSE(inner);
    EXPECT_EQ(claims, (std::vector<Claim>{{1, {"TotalStars", 100}}}));
}

TEST_F(DailyRewardsTest, NoPrizesOpenNoClaim) {
    calendar->prizes.clear();
    EXPECT_FALSE(calendar->CanClaim());
    EXPECT_EQ(calendar->nextDay(), 0);
    // With no prizes there is no moment at which a claim opens, so the wait is infinite; a 0 would
    // mean open now.
    EXPECT_TRUE(std::isinf(calendar->SecondsUntilNextClaim()));
    EXPECT_FALSE(calendar->ClaimDailyReward());
    EXPECT_TRUE(claims.empty());
    // A refused claim must write neither key, or a calendar without prizes would use up a day.
    EXPECT_FALSE(PlayerPrefs::HasKey(kDayKey));
    EXPECT_FALSE(PlayerPrefs::HasKey(kLastClaimDayKey));
}

TEST_F(DailyRewardsTest, BadStoredValuesAreLoggedOnceAndReadAsDocumented) {
    struct Case {
        int day;
        int lastClaimDay;
        bool open;
        int nextDay;
        const char* error;
    };
    // The two stored values are judged apart. A bad day restarts the count at 1 but does not
    // reopen a claim already made today, as the second case shows; a negative date opens the claim
    // but keeps the count, so 2 still leads to 3.
    const Case cases[] = {
        {9, kJan1 - 1, true, 1, "stored DailyRewards.Day 9 is outside 0..3; the next claim grants day 1"},
        {-2, kJan1, false, 1, "stored DailyRewards.Day -2 is outside 0..3; the next claim grants day 1"},
        {2, -4, true, 3, "stored DailyRewards.LastClaimDay -4 is negative; read as never claimed"},
        {3, kJan1 + 2, false, 1, nullptr},  // a claim stored ahead of the clock keeps it closed
    };
    for (const Case& c : cases) {
        PlayerPrefs::SetInt(kDayKey, c.day);
        PlayerPrefs::SetInt(kLastClaimDayKey, c.lastClaimDay);
        Rebuild();
        // The capture opens after the rebuild and spans three reads, so the count of one shows
        // that repeated reads do not log again.
        engine::ScopedLogCapture log;
        EXPECT_EQ(calendar->CanClaim(), c.open) << c.day;
        EXPECT_EQ(calendar->nextDay(), c.nextDay) << c.day;
        EXPECT_EQ(calendar->CanClaim(), c.open) << c.day;
        int errors = 0;
        for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
        if (c.error) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.day;
            EXPECT_EQ(errors, 1) << c.day;  // once, however often it is read
        } else {
            EXPECT_EQ(errors, 0) << c.day;
        }
        claims.clear();
        EXPECT_EQ(calendar->ClaimDailyReward(), c.open) << c.day;
        if (c.open) {
            // Days count from 1 and the list from 0, so day 3 is the prize at index 2.
            EXPECT_EQ(claims, (std::vector<Claim>{{c.nextDay, calendar->prizes[static_cast<size_t>(c.nextDay - 1)]}}));
            EXPECT_EQ(PlayerPrefs::GetInt(kDayKey), c.nextDay);
            EXPECT_EQ(PlayerPrefs::GetInt(kLastClaimDayKey), kJan1);
        }
    }
}

}  // namespace
