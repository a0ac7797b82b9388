// The wall clock the game reads for dates: seconds since 1970-01-01 00:00:00 UTC and calendar
// days counted in one time zone. Game code reads the date only through the application's
// calendar (World::application().calendar()), never from the system clock, so the host, tests
// and scenario scripts can move it.
//
// Two sources:
//   system  the machine's clock (the default), plus an offset that Advance and Set move;
//   pinned  a clock that starts at a given moment and moves only by Elapse (the host feeds it
//           the frames' real time), Advance and Set: the same run gives the same dates.
// Calendar days are whole days since 1970-01-01 in the zone `utcOffsetSeconds` east of UTC
// (0, UTC, unless the host sets the player's zone). The frame clock (Time.h) is separate: the
// calendar never runs frames and frames never read it.
#pragma once

#include <cstdint>

namespace engine {

class Calendar {
public:
    static constexpr std::int64_t kSecondsPerDay = 86'400;

    // Seconds since the epoch, UTC, as the game sees them now.
    double Now() const;
    // The calendar day of Now(): whole days since 1970-01-01 in the calendar's zone.
    std::int64_t Today() const;
    // Seconds from Now() to the start of calendar day `day` (negative once it has begun).
    double SecondsUntilDay(std::int64_t day) const;

    // Moves the clock forward by `hours` (finite, not negative; asserts otherwise).
    void Advance(double hours);
    // Makes the clock read `epochSeconds` now, forward or backward; the source stays.
    void Set(double epochSeconds);
    // Switches to the pinned source, reading `epochSeconds` now.
    void Pin(double epochSeconds);
    // Back to the system clock with no offset.
    void UseSystemClock();
    bool pinned() const { return pinned_; }
    // Frame time passing: moves a pinned clock by `seconds`; the system clock moves by itself.
    void Elapse(double seconds);

    // Seconds east of UTC of the zone calendar days are counted in.
    int utcOffsetSeconds = 0;

private:
    double Base() const;

    bool pinned_ = false;
    double pinnedNow_ = 0;  // pinned source: seconds since the epoch
    double offset_ = 0;     // added to the source
};

}  // namespace engine
