/*
 * Checks unix_clock and ut_clock, which measure time since one base shared by both and taken by
 * whichever is called first. unix_clock counts whole milliseconds, and ut_clock reports that same
 * count scaled by 1000. A fake nanosecond timer installed through set_hrtime_source_for_testing
 * fixes every reading except in the last case.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "platform/hrtime.h"
#include "support/child_process.h"

namespace {

// Read by fake_timer. Each case sets it before a clock call to fix what that call sees.
hrtime_t fake_now = 0;
hrtime_t fake_timer() { return fake_now; }

// The clock base is process-wide state, so each case runs in a child, starts
// from a first call and prints its readings for the parent to check.
TEST(Clock, FirstCallTakesTheBaseAndLaterCallsCountWholeMilliseconds) {
    ChildResult result = run_in_child([] {
        set_hrtime_source_for_testing(&fake_timer);
        // The source is set before the reset so that the next call takes its base from the fake
        // timer.
        reset_clock_for_testing();
        fake_now = 5000000999;  // base: 5000000 microseconds
        long long first = unix_clock();
        fake_now = 6000000999;
        long long one_second = unix_clock();
        long long one_second_clock = ut_clock();
        fake_now = 6000999999;  // 1000.999 ms later: whole milliseconds only
        long long almost = unix_clock();
        // ut_clock is the whole-millisecond count times 1000, so 1000.999 ms reads 1000000, not
        // 1000999.
        long long almost_clock = ut_clock();
        std::printf("%lld %lld %lld %lld %lld", first, one_second, one_second_clock, almost, almost_clock);
        return 0;
    });
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    EXPECT_EQ(result.out, "0 1000 1000000 1000 1000000");
}

TEST(Clock, BothClocksShareTheBaseTakenByWhicheverIsCalledFirst) {
    ChildResult result = run_in_child([] {
        set_hrtime_source_for_testing(&fake_timer);
        reset_clock_for_testing();
        fake_now = 42000000;
        long long first = ut_clock();
        // 2,500,000,000 ns after the base gives 2500 ms, and 2500000 from ut_clock.
        fake_now = 42000000 + 2500000000;
        long long later = unix_clock();
        long long later_clock = ut_clock();
        std::printf("%lld %lld %lld", first, later, later_clock);
        return 0;
    });
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    EXPECT_EQ(result.out, "0 2500 2500000");
}

TEST(Clock, RealTimerAdvancesWithWallTime) {
    ChildResult result = run_in_child([] {
        reset_clock_for_testing();
        unix_clock();
        usleep(50000);
        long long elapsed = unix_clock();
        // The upper bound only rejects a reading off by orders of magnitude, since a loaded
        // machine may sleep well past 50 ms.
        return elapsed >= 50 && elapsed < 5000 ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0));
}

}  // namespace
