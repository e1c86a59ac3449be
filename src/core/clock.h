// Elapsed-time clocks of the library, read from the high-resolution timer.
// Both share one base, taken by whichever of them is called first in the
// process; that first call answers 0.
#pragma once

#include <cstdint>
#include <ctime>

// Returns the milliseconds elapsed since the first call of unix_clock or
// ut_clock in this process (0 for that first call). Cannot fail.
int64_t unix_clock();

// Stands in for the C library's processor-time clock: the wall-clock
// microseconds elapsed since the same base as unix_clock, in steps of 1000
// (0 for the first call). Cannot fail.
clock_t ut_clock();

// Forgets the base, so the next call of either clock takes it again. Tests use
// it to start from a first call.
void reset_clock_for_testing();
