// The wall clock over gettimeofday and local time over the C library's zone rules.
#include "platform/wall_clock.h"

#include <sys/time.h>

#include "platform/time_units.h"

namespace {

// Null until set_wall_clock_source_for_testing stores a function; while it is non-null,
// wall_clock_microseconds and so also wall_clock_seconds read it instead of gettimeofday.
int64_t (*testing_source)() = nullptr;

}  // namespace

int64_t wall_clock_microseconds() {
    if (testing_source != nullptr) {
        return testing_source();
    }
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * MICROSECONDS_PER_SECOND + now.tv_usec;
}

time_t wall_clock_seconds() {
    int64_t microseconds = wall_clock_microseconds();
    int64_t seconds = microseconds / MICROSECONDS_PER_SECOND;
    // Division truncates toward zero, so negative times are stepped down to a floor: -1500000
    // microseconds gives -1 with remainder -500000, hence -2 seconds.
    if (microseconds % MICROSECONDS_PER_SECOND < 0) {
        --seconds;
    }
    return static_cast<time_t>(seconds);
}

void set_wall_clock_source_for_testing(int64_t (*source)()) { testing_source = source; }

// localtime_r need not re-read TZ by itself, so a changed TZ shows in local times only after this
// call.
void refresh_time_zone() { tzset(); }

bool break_down_local(time_t t, struct tm* out) { return localtime_r(&t, out) != nullptr; }

bool break_down_utc(time_t t, struct tm* out) { return gmtime_r(&t, out) != nullptr; }

time_t make_local_time(struct tm* local) { return mktime(local); }
