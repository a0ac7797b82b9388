/*
 * Reads time as a source plus offset_, where Base picks the system clock or the pinned moment. The
 * day functions add the zone's seconds on top of Now.
 */
#include "engine/core/Calendar.h"

#include <cassert>
#include <chrono>
#include <cmath>

namespace engine {

double Calendar::Base() const {
    if (pinned_) return pinnedNow_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double Calendar::Now() const { return Base() + offset_; }

std::int64_t Calendar::Today() const {
    // Floor, not truncation, keeps moments before 1970 in the right day: -1 second gives day -1,
    // not 0.
    return static_cast<std::int64_t>(std::floor((Now() + utcOffsetSeconds) / static_cast<double>(kSecondsPerDay)));
}

double Calendar::SecondsUntilDay(std::int64_t day) const {
    return static_cast<double>(day) * static_cast<double>(kSecondsPerDay) - (Now() + utcOffsetSeconds);
}

void Calendar::Advance(double hours) {
    assert(std::isfinite(hours) && hours >= 0 && "Calendar::Advance moves forward only; use Set to go back");
    offset_ += hours * 3600.0;
}

void Calendar::Set(double epochSeconds) {
    assert(std::isfinite(epochSeconds) && "Calendar::Set needs a finite time");
    // The offset is taken from the source's present reading: base 1000 set to 400 stores -600.
    offset_ = epochSeconds - Base();
}

void Calendar::Pin(double epochSeconds) {
    assert(std::isfinite(epochSeconds) && "Calendar::Pin needs a finite time");
    pinned_ = true;
    pinnedNow_ = epochSeconds;
    offset_ = 0;
}

void Calendar::UseSystemClock() {
    pinned_ = false;
    offset_ = 0;
}

void Calendar::Elapse(double seconds) {
    if (pinned_ && std::isfinite(seconds) && seconds > 0) pinnedNow_ += seconds;
}

}  // namespace engine
