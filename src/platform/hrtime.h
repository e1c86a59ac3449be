// The high-resolution timer: a monotonic count of nanoseconds from an
// arbitrary origin, unaffected by changes of the wall clock.
#pragma once

#include <cstdint>

using hrtime_t = int64_t;

// Returns the monotonic timer's reading in nanoseconds (CLOCK_MONOTONIC).
// Cannot fail; a timer set with set_hrtime_source_for_testing answers instead.
hrtime_t gethrtime();

// Makes gethrtime answer source() (NULL restores the system timer). Tests use
// it to step time by exact amounts.
void set_hrtime_source_for_testing(hrtime_t (*source)());
