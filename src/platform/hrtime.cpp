// The high-resolution timer over clock_gettime(CLOCK_MONOTONIC).
#include "platform/hrtime.h"

#include <ctime>

namespace {

// When this is non-null, gethrtime returns its answer and never reads the clock.
hrtime_t (*testing_source)() = nullptr;

constexpr hrtime_t NANOSECONDS_PER_SECOND = 1000000000;

}  // namespace

hrtime_t gethrtime() {
    if (testing_source != nullptr) {
        return testing_source();
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened to 64 bits before scaling. For example, 3 s and 5 ns give 3000000005.
    return static_cast<hrtime_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
}

void set_hrtime_source_for_testing(hrtime_t (*source)()) { testing_source = source; }
