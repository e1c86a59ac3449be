// Differences between timestamps, b minus a, in one unit each. All are
// computed signed, so an earlier b gives a negative count.
#pragma once

#include "core/time/calendar.h"

// Calendar years: b's year minus a's year.
long timestamp_YEARS(const a_timestamp* a, const a_timestamp* b);

// Calendar months: (year_b - year_a) * 12 + (month_b - month_a).
long timestamp_MONTHS(const a_timestamp* a, const a_timestamp* b);

// Day numbers of b's date minus a's (either form).
long timestamp_DAYS(const a_timestamp* a, const a_timestamp* b);

// timestamp_DAYS / 7, truncated toward zero.
long timestamp_WEEKS(const a_timestamp* a, const a_timestamp* b);

// Day number of b minus day number of a (either form).
long jdate_DAYS(jdate a, jdate b);

// The raw jdate words subtracted: minutes between two minute-form dates.
long long timestamp_MINUTES(const a_timestamp* a, const a_timestamp* b);

// Hours: between two minute-form dates the minute difference / 60, truncated
// (10:59 to 11:00 is 0); otherwise the difference of whole hour counts
// (minute form: date / 60; date-only form: 24 * day).
long long timestamp_HOURS(const a_timestamp* a, const a_timestamp* b);

// Seconds, from the minute difference and the sub-minute parts' milliseconds,
// truncated toward zero.
long long timestamp_SECONDS(const a_timestamp* a, const a_timestamp* b);

// The count of Sunday-started weeks from day 0 to the timestamp's day.
long timestamp_WEEK(const a_timestamp* ts);

// Breaks the earlier of a and b into *earlier and the other into *later.
// Returns 1 when b is not before a, else -1.
int setup_for_diff(jdate a, jdate b, datetime* earlier, datetime* later);
