/*
 * Checks timetoday, timenow, jtoday and jnow. ScopedTimeZone fixes the time-zone rule, and
 * FakeClocks fixes the wall clock and the monotonic timer. The zone cases pick UTC moments near
 * local midnight, so each local date differs from the UTC one. timenow takes its base from the
 * wall clock and then advances by the monotonic timer, reading the wall clock again when daylight
 * saving starts.
 */
#include "core/time/current_time.h"

#include <gtest/gtest.h>

#include <string>

#include "time_test_support.h"

namespace {

struct ExpectedDate {
    int year;
    int month;  // 0 = January
    int day;
    // 0 is Sunday, as 30 June 2024 shows.
    int weekday;
    // Counted from zero: 1 March 2024 is 60, after 31 + 29 days.
    int day_of_year;
};

void expect_date(const datetime& dt, const ExpectedDate& expected) {
    EXPECT_EQ(dt.year, expected.year);
    EXPECT_EQ(dt.month, expected.month);
    EXPECT_EQ(dt.day, expected.day);
    EXPECT_EQ(dt.weekday, expected.weekday);
    EXPECT_EQ(dt.day_of_year, expected.day_of_year);
}

// Local dates checked with `TZ=rule date -d @moment`.
struct ZoneCase {
    const char* rule;
    int64_t utc;
    ExpectedDate local;
};

TEST(CurrentTime, TodayIsTheLocalDateAtMidnightInEachZone) {
    // The last case needs the daylight offset. 13:00 UTC plus 11 hours is midnight on 1 Jan 2025,
    // while the standard 10:30 would give 23:30 on 31 Dec.
    const ZoneCase cases[] = {
        {"IST-5:30", utc_microseconds(2024, 2, 29, 20, 0, 0), {2024, 2, 1, 5, 60}},
        {"<+0545>-5:45", utc_microseconds(2023, 12, 31, 18, 20, 0), {2024, 0, 1, 1, 0}},
        {"EST5EDT,M3.2.0,M11.1.0", utc_microseconds(2024, 7, 1, 3, 59, 0), {2024, 5, 30, 0, 181}},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", utc_microseconds(2024, 12, 31, 13, 0, 0), {2025, 0, 1, 3, 0}},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.rule);
        ScopedTimeZone zone(c.rule);
        FakeClocks clocks;
        // The extra 654321 microseconds show that the today form clears the fraction.
        clocks.set_wall_microseconds(c.utc + 654321);
        datetime today;
        timetoday(&today);
        expect_date(today, c.local);
        EXPECT_EQ(today.hour, 0);
        EXPECT_EQ(today.minute, 0);
        EXPECT_EQ(today.second, 0);
        EXPECT_EQ(today.fraction, 0);
        // jday takes a 1-based month, hence month + 1, followed by day and year.
        EXPECT_EQ(jtoday(), jday(c.local.month + 1, c.local.day, c.local.year));
    }
}

TEST(CurrentTime, NowCarriesTheLocalTimeDownToTheMicrosecond) {
    ScopedTimeZone zone("IST-5:30");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 2, 29, 20, 0, 7) + 123456);
    datetime now;
    timenow(&now);
    expect_date(now, {2024, 2, 1, 5, 60});
    EXPECT_EQ(now.hour, 1);
    EXPECT_EQ(now.minute, 30);
    EXPECT_EQ(now.second, 7);
    EXPECT_EQ(now.fraction, 123456);
    // jnow adds the minutes since midnight to the day's jdate: 01:30 is 90 minutes.
    EXPECT_EQ(jnow(), jday(3, 1, 2024) + 90);
}

TEST(CurrentTime, NowAdvancesWithTheMonotonicTimerNotWithLaterWallClockChanges) {
    ScopedTimeZone zone("UTC0");
    FakeClocks clocks;
    clocks.set_monotonic_nanoseconds(5000000000);
    clocks.set_wall_microseconds(utc_microseconds(2024, 5, 6, 10, 0, 0));
    datetime now;
    timenow(&now);
    // 90.5 s of timer after 10:00:00 gives 10:01:30.5. The wall clock's jump to 2030 is ignored.
    clocks.set_monotonic_nanoseconds(5000000000 + 90500000000);
    clocks.set_wall_microseconds(utc_microseconds(2030, 1, 1, 0, 0, 0));
    timenow(&now);
    expect_date(now, {2024, 4, 6, 1, 126});
    EXPECT_EQ(now.hour, 10);
    EXPECT_EQ(now.minute, 1);
    EXPECT_EQ(now.second, 30);
    EXPECT_EQ(now.fraction, 500000);
}

TEST(CurrentTime, NowTakesANewBaseFromTheWallClockWhenDaylightSavingStarts) {
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 3, 10, 6, 59, 0));  // 01:59 EST
    datetime now;
    timenow(&now);
    EXPECT_EQ(now.hour, 1);
    EXPECT_EQ(now.minute, 59);
    // Two minutes later by the timer, daylight saving is in force: the wall
    // clock (set an hour ahead of the timer) is read again.
    clocks.set_monotonic_nanoseconds(120000000000);
    clocks.set_wall_microseconds(utc_microseconds(2024, 3, 10, 8, 1, 0));
    timenow(&now);
    expect_date(now, {2024, 2, 10, 0, 69});
    // The timer alone would give 07:01 UTC, which is 03:01 EDT. The result 04:01 shows the wall
    // clock's 08:01 UTC was taken. 10 March 2024 is a Sunday and day 69.
    EXPECT_EQ(now.hour, 4);
    EXPECT_EQ(now.minute, 1);
}

}  // namespace
