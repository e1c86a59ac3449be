// Adding calendar and clock units to timestamps. Each addition works on the
// date as a day number plus a minute of the day and on the sub-minute part in
// its microsecond form; a day past the minute form's last (7911-02-05) is
// stored in the date-only form without its time of day. Overflow of the day
// number is not detected.
#pragma once

#include "core/time/calendar.h"

// Adds n years in place; 29 February into a common year gives 28 February.
void timestamp_ADDYEARS(a_timestamp* ts, long n);

// Adds n months in place; a day the target month lacks gives its last day.
void timestamp_ADDMONTHS(a_timestamp* ts, long n);

// Adds n weeks (7 * n days) in place.
void timestamp_ADDWEEKS(a_timestamp* ts, long n);

// Adds n days in place, keeping the time of day.
void timestamp_ADDDAYS(a_timestamp* ts, long n);

// Adds n hours in place.
void timestamp_ADDHOURS(a_timestamp* ts, long n);

// Adds n minutes in place.
void timestamp_ADDMINUTES(a_timestamp* ts, long n);

// Adds n seconds in place.
void timestamp_ADDSECONDS(a_timestamp* ts, long n);

// Adds n microseconds in place.
void timestamp_ADDMICROSECONDS(a_timestamp* ts, long n);

// *out = *base plus microseconds (either sign).
void timestamp_add_to_base(a_timestamp* out, const a_timestamp* base, long long microseconds);

// The same date at 00:00 (a date-only value unchanged).
jdate jdate_DATE(jdate j);
