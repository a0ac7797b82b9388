/*
 * Checks the calendar that turns a clock into day numbers, either pinned to a given time or
 * following the system clock plus an offset. The tests move a pinned clock by frames, by hours and
 * by direct setting, then read the day and the seconds to the next one in several time zones. In
 * system mode elapsed frames change nothing, while Advance and Set shift the offset.
 */
#include "engine/core/Calendar.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/World.h"

using engine::Calendar;

namespace {

constexpr double kDay = Calendar::kSecondsPerDay;
// 2027-01-01 12:00:00 UTC.
constexpr double kNoonJan1 = 1'798'804'800;
// Whole days since 1970-01-01: 1,798,804,800 / 86,400 is 20,819.5, and the half day is noon.
constexpr std::int64_t kJan1 = 20'819;

double SystemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(Calendar, ThePinnedClockMovesOnlyByElapseAdvanceAndSet) {
    Calendar c;
    c.Pin(kNoonJan1);
    EXPECT_TRUE(c.pinned());
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1);
    EXPECT_EQ(c.Today(), kJan1);
    c.Elapse(30);
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1 + 30);
    c.Elapse(-5);  // frame time never runs backwards
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1 + 30);
    // Advance takes hours where Elapse takes seconds: 1.5 hours are 5400 seconds.
    c.Advance(1.5);
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1 + 30 + 5400);
    c.Set(kNoonJan1 - kDay);
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1 - kDay);
    EXPECT_EQ(c.Today(), kJan1 - 1);
    c.Elapse(10);  // a clock set back goes on from there
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1 - kDay + 10);
}

TEST(Calendar, DaysChangeAtMidnightOfTheCalendarsZone) {
    struct Case {
        double now;
        int utcOffset;
        std::int64_t day;
        double untilNextDay;
    };
    // The offset is added before the day is counted. Noon plus 13 hours is 01:00 on the next day,
    // which leaves 23 hours. The last case needs rounding down: -1 / 86,400 cut towards zero would
    // give day 0 instead of -1.
    const Case cases[] = {
        {kNoonJan1, 0, kJan1, 12 * 3600},
        {kNoonJan1 + 12 * 3600 - 1, 0, kJan1, 1},         // 23:59:59
        {kNoonJan1 + 12 * 3600, 0, kJan1 + 1, kDay},       // midnight starts the next day
        {kNoonJan1, 13 * 3600, kJan1 + 1, 23 * 3600},       // 01:00 on 2 January at UTC+13
        {kNoonJan1, -12 * 3600, kJan1, kDay},               // midnight at UTC-12
        {kNoonJan1, -12 * 3600 - 1, kJan1 - 1, 1},          // 23:59:59 on 31 December there
        {-1, 0, -1, 1},                                     // before the epoch: day -1
    };
    for (const Case& k : cases) {
        Calendar c;
        c.Pin(k.now);
        c.utcOffsetSeconds = k.utcOffset;
        EXPECT_EQ(c.Today(), k.day) << k.now << " " << k.utcOffset;
        EXPECT_DOUBLE_EQ(c.SecondsUntilDay(k.day + 1), k.untilNextDay) << k.now << " " << k.utcOffset;
        // The start of the current day lies behind, so the result is negative, or zero at midnight
        // itself: at noon it is 43,200 - 86,400 = -43,200.
        EXPECT_DOUBLE_EQ(c.SecondsUntilDay(k.day), k.untilNextDay - kDay) << k.now << " " << k.utcOffset;
    }
}

TEST(Calendar, TheSystemClockIsReadWithTheOffset) {
    Calendar c;
    EXPECT_FALSE(c.pinned());
    // The two clock reads happen at different moments, hence a tolerance of five seconds instead
    // of equality.
    EXPECT_NEAR(c.Now(), SystemNow(), 5);
    c.Elapse(kDay);  // frames do not move the system clock
    EXPECT_NEAR(c.Now(), SystemNow(), 5);
    c.Advance(48);
    EXPECT_NEAR(c.Now(), SystemNow() + 2 * kDay, 5);
    c.Set(kNoonJan1);
    EXPECT_NEAR(c.Now(), kNoonJan1, 5);
    c.Pin(kNoonJan1 + 7);  // pinning drops the offset
    EXPECT_DOUBLE_EQ(c.Now(), kNoonJan1 + 7);
    c.UseSystemClock();
    EXPECT_FALSE(c.pinned());
    EXPECT_NEAR(c.Now(), SystemNow(), 5);
}

TEST(Calendar, TheWorldsApplicationCarriesOneCalendarThatFramesDoNotMove) {
    engine::World world;
    world.application().calendar().Pin(kNoonJan1);
    world.Tick(1.0);
    world.Tick(1.0);
    EXPECT_DOUBLE_EQ(world.application().calendar().Now(), kNoonJan1);
}

}  // namespace
