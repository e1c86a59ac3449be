// Elapsed-time clocks over the high-resolution timer, sharing one base.
#include "core/clock.h"

#include "platform/hrtime.h"

namespace {

// Process-wide base in microseconds, taken lazily by the first call (no lock:
// any value taken serves).
bool initialized = false;
int64_t base_hr_time = 0;

// Returns the milliseconds elapsed since the base, taking the base (and
// answering 0) on the first call.
int64_t elapsed_milliseconds() {
    int64_t now_microseconds = gethrtime() / 1000;
    if (!initialized) {
        base_hr_time = now_microseconds;
        initialized = true;
        return 0;
    }
    return (now_microseconds - base_hr_time) / 1000;
}

}  // namespace

int64_t unix_clock() { return elapsed_milliseconds(); }

clock_t ut_clock() {
    double milliseconds = static_cast<double>(elapsed_milliseconds());
    return static_cast<clock_t>(milliseconds * 1000000.0 / 1000.0);
}

void reset_clock_for_testing() {
    initialized = false;
    base_hr_time = 0;
}
