// Timestamps: a jdate with the part of its minute down to the microsecond (or
// to 100 ns), their conversions to and from the broken-down form, the current
// time as a timestamp, and comparisons with and without a tolerance.
#pragma once

#include "core/time/calendar.h"

// Fills *out from dt: its jdate, and its second and fraction as the sub-minute
// part (the 100-ns form when the fraction has bit 31 set, else microseconds).
void timetotimestamp(const datetime* dt, a_timestamp* out);

// Fills *dt from ts: the broken-down date, and second and fraction from the
// sub-minute part in the form it is in.
void timestamptotime(const a_timestamp* ts, datetime* dt);

// Fills *out with the current local time (microsecond form).
void timestampnow(a_timestamp* out);

// Fills *out with the current local time in whole seconds.
void timestampnow_truncated(a_timestamp* out);

// Drops the part of *ts below the second; the result is in the microsecond form.
void truncate_timestamp(a_timestamp* ts);

// *out = the date of date with the time of day of *time. A date-only date
// gives a date-only result (the time of day is lost).
void mergedatetime(jdate date, const a_timestamp* time, a_timestamp* out);

// Compares dates, then sub-minute parts, as unsigned numbers. Returns 0 when
// equal, 1 when a is later, 2 when a is earlier.
int timestamp_CMP(const a_timestamp* a, const a_timestamp* b);

// As timestamp_CMP, but timestamps at most one minute apart whose sub-minute
// parts differ by no more than tolerance microseconds answer 3 (a later) or
// 4 (a earlier) instead of 1 or 2; 0 only when equal.
int timestamp_TOLERABLE_CMP(const a_timestamp* a, const a_timestamp* b, unsigned tolerance);
