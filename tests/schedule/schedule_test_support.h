// Moments and expected minute counts for the schedule tests, the latter by
// std::chrono rather than by the calendar under test.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/time/calendar.h"

// The jdate of a local date and time.
inline jdate moment(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
    return jday(month, day, year) + hour * 60 + minute;
}

// Minutes from one date and time to another, by std::chrono.
inline uint32_t minutes_between(int from_year, unsigned from_month, unsigned from_day, unsigned from_hour,
                                unsigned from_minute, int to_year, unsigned to_month, unsigned to_day, unsigned to_hour,
                                unsigned to_minute) {
    using namespace std::chrono;
    const sys_seconds from =
        sys_days(year(from_year) / from_month / from_day) + hours(from_hour) + minutes(from_minute);
    const sys_seconds to = sys_days(year(to_year) / to_month / to_day) + hours(to_hour) + minutes(to_minute);
    return static_cast<uint32_t>(duration_cast<minutes>(to - from).count());
}
