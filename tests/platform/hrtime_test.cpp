/*
 * gethrtime is checked against a real sleep, and a testing source replaces it until a null source
 * removes it.
 */
#include "platform/hrtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

hrtime_t fixed_timer() { return 123456789; }

TEST(Gethrtime, CountsNanosecondsMonotonically) {
    hrtime_t before = gethrtime();
    usleep(20000);
    hrtime_t after = gethrtime();
    // A 20 ms sleep must show at least 20,000,000 ns, and the 5-second ceiling catches a clock
    // counting in the wrong unit.
    EXPECT_GE(after - before, 20000000);
    EXPECT_LT(after - before, 5000000000);
}

TEST(Gethrtime, TestingSourceAnswersUntilItIsRemoved) {
    set_hrtime_source_for_testing(&fixed_timer);
    EXPECT_EQ(gethrtime(), 123456789);
    set_hrtime_source_for_testing(nullptr);
    EXPECT_NE(gethrtime(), 123456789);
}

}  // namespace
