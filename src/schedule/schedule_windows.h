// The minutes from a moment to a schedule's next time window. A window is a
// start and an end minute of the day (0 .. 1440); an end below the start is a
// window across midnight. Each computation gives *to_start (0 when the window
// is open now) and *to_end, the minutes until the window opens and closes.
// Moments are jdate values passed as unsigned long; the counts are computed
// in 32 bits, as the jdate they come from.
#pragma once

#include <cstdint>

#include "core/time/calendar.h"

// A window across midnight (end below start) becomes one that ends at 1440 on
// the day it started: now moves back by end minutes (possibly to the day
// before), start by end, and end becomes 1440. Other windows are left alone.
void transformCrossDaySchedule(unsigned long* now, unsigned long* start, unsigned long* end);

// The window on every day: today's, or tomorrow's once today's has closed.
void everydaySchedule(unsigned long now, unsigned long start, unsigned long end, unsigned long* to_start,
                      unsigned long* to_end);

// The window on Monday to Friday: today's on a working day until it closes,
// else the next working day's.
void weekdaySchedule(unsigned long now, unsigned long start, unsigned long end, unsigned long* to_start,
                     unsigned long* to_end);

// The window on day of the month (1 .. 31): this month's until it closes,
// else the next month that has that day.
void dayOfMonthSchedule(unsigned long now, unsigned long day, unsigned long start, unsigned long end,
                        unsigned long* to_start, unsigned long* to_end);

// The window on weekday (0 = Sunday .. 6): this week's until it closes, else
// next week's.
void singleWeekdaySchedule(unsigned long now, unsigned long weekday, unsigned long start, unsigned long end,
                           unsigned long* to_start, unsigned long* to_end);

// 1 when dt's day exists in its month (0 = January) and year, else 0.
int validDay(const datetime* dt);

// The number of days of j's month (no date counts as January: 31).
uint32_t lastDayOfMonth(jdate j);
