// The current local time, with microseconds. It advances with the monotonic
// timer from a base read off the wall clock; the base is taken on the first
// call and again whenever daylight saving starts or ends, so a later change
// of the wall clock is followed only then. The base is process state without
// a lock.
#pragma once

#include "core/time/calendar.h"

// Fills every field of *dt with the current local time, the fraction in
// microseconds.
void timenow(datetime* dt);

// The jdate of the current local minute.
jdate jnow();

// The jdate of 00:00 today (local time).
jdate jtoday();

// Fills *dt with today's local date at 00:00:00, fraction 0.
void timetoday(datetime* dt);

// Forgets the time base, so the next call takes it again from the wall clock.
// Tests use it to start from a first call.
void reset_timenow_base_for_testing();
