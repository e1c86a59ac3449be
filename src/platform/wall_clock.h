// The wall clock and the C library's local-time services: the current time
// since 1970, and the breaking down and building of times in the process's
// time zone (the TZ variable, re-read by refresh_time_zone).
#pragma once

#include <cstdint>
#include <ctime>

// Returns the wall clock in microseconds since 1970-01-01 UTC (gettimeofday).
// Cannot fail; a source set with set_wall_clock_source_for_testing answers instead.
int64_t wall_clock_microseconds();

// Returns the wall clock in whole seconds since 1970-01-01 UTC, read from the
// same source as wall_clock_microseconds (the time(NULL) of the library).
time_t wall_clock_seconds();

// Makes the wall clock answer source() (NULL restores the system clock). Tests
// use it to place "now" at an exact moment.
void set_wall_clock_source_for_testing(int64_t (*source)());

// Re-reads the process's time zone (tzset), so a changed TZ takes effect.
void refresh_time_zone();

// Breaks t down as local time (localtime_r) into *out. Returns false, with
// *out unspecified, when the C library cannot represent t.
bool break_down_local(time_t t, struct tm* out);

// Breaks t down as UTC (gmtime_r) into *out. Returns false, with *out
// unspecified, when the C library cannot represent t.
bool break_down_utc(time_t t, struct tm* out);

// The moment of the local time *local (mktime), normalising *local's fields
// and filling its weekday, day of year and daylight-saving flag. Returns -1
// when the time cannot be represented.
time_t make_local_time(struct tm* local);
