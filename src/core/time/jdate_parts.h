// Splitting a jdate into its day number and minute of the day, and joining
// them again in the form that can hold them; shared by the calendar
// conversions and the date arithmetic.
#pragma once

#include <cstdint>

#include "core/time/calendar.h"

// The last day whose every minute the minute form can hold is one before this
// (7911-02-05, day 2,889,409, fits only until 10:07).
constexpr uint32_t JDATE_LAST_MINUTE_FORM_DAY = 2889409;

struct a_day_and_minute {
    uint32_t day;     // day number
    uint32_t minute;  // minute of the day; 0 in the date-only form
};

// The day number and minute of the day of j, in either form.
a_day_and_minute split_jdate(jdate j);

// The jdate of minute (0 .. 1439) of day: the minute form when the value fits
// it, else the date-only form of that same day (the time of day is dropped).
// A day beyond the 27 bits of the date-only form keeps its low 27 bits.
jdate join_jdate(uint64_t day, uint32_t minute);
