/*
 * Tests the current time zone offset and its cached copy, UTCoffset for a given local time, and
 * the helpers that break the current time and file times into struct tm. Each case sets TZ to a
 * POSIX rule with ScopedTimeZone. Where the current moment matters, it also fixes the wall clock
 * with FakeClocks. Offsets are seconds east of UTC, the reverse of the rule's sign, so "IST-5:30"
 * gives 5.5 × 3600 = 19800.
 */
#include "core/time/time_zone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <utime.h>

#include "core/time/system_time.h"
#include "support/temp_dir.h"
#include "time_test_support.h"

namespace {

// Offsets checked with `TZ=rule date -d @moment +%z`.
struct AdjustmentCase {
    const char* rule;
    int64_t utc;
    int seconds_east;
};

class TimeZoneAdjustment : public ::testing::Test {
protected:
    // Clearing the zone cache at both ends keeps a value computed in one test from answering in
    // the next.
    TimeZoneAdjustment() { reset_time_zone_cache_for_testing(); }
    ~TimeZoneAdjustment() override { reset_time_zone_cache_for_testing(); }
};

// All three entry points must agree for each rule. With the half-hour rule, July gives +10:30
// (37800) and December gives the daylight +11:00 (39600).
TEST_F(TimeZoneAdjustment, IsTheLibrarysOffsetForThisMomentIncludingHalfHourDaylightShifts) {
    const AdjustmentCase cases[] = {
        {"IST-5:30", utc_microseconds(2024, 7, 1, 12, 0, 0), 19800},
        {"<+0545>-5:45", utc_microseconds(2024, 1, 1, 12, 0, 0), 20700},
        {"EST5EDT,M3.2.0,M11.1.0", utc_microseconds(2024, 1, 15, 12, 0, 0), -18000},
        {"EST5EDT,M3.2.0,M11.1.0", utc_microseconds(2024, 7, 15, 12, 0, 0), -14400},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", utc_microseconds(2024, 7, 15, 12, 0, 0), 37800},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", utc_microseconds(2024, 12, 15, 12, 0, 0), 39600},
    };
    for (const AdjustmentCase& c : cases) {
        SCOPED_TRACE(c.rule);
        ScopedTimeZone zone(c.rule);
        FakeClocks clocks;
        clocks.set_wall_microseconds(c.utc);
        EXPECT_EQ(GetCurrentTimeZoneAdjustment(), c.seconds_east);
        EXPECT_EQ(RefreshCurrentTimeZoneAdjustmentCachedValue(), c.seconds_east);
        EXPECT_EQ(GetCurrentTimeZoneAdjustmentCachedValue(), c.seconds_east);
    }
}

// The second TZ is set with no ScopedTimeZone and no re-read, so 20700 shows that the adjustment
// reads the zone again by itself.
TEST_F(TimeZoneAdjustment, AChangedZoneIsSeenWithoutAnExplicitZoneReread) {
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 7, 1, 12, 0, 0));
    ScopedTimeZone first("IST-5:30");
    EXPECT_EQ(GetCurrentTimeZoneAdjustment(), 19800);
    EnvGuard env;
    env.set("TZ", "<+0545>-5:45");
    EXPECT_EQ(GetCurrentTimeZoneAdjustment(), 20700);
}

// The cached value keeps January's offset after the clock moves into July. Only the refresh call
// picks up daylight time's -14400.
TEST_F(TimeZoneAdjustment, CachedValueIsComputedOnceAndKeptAcrossADaylightChange) {
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 1, 15, 12, 0, 0));
    EXPECT_EQ(GetCurrentTimeZoneAdjustmentCachedValue(), -18000);
    clocks.set_wall_microseconds(utc_microseconds(2024, 7, 15, 12, 0, 0));
    EXPECT_EQ(GetCurrentTimeZoneAdjustmentCachedValue(), -18000);
    EXPECT_EQ(RefreshCurrentTimeZoneAdjustmentCachedValue(), -14400);
    EXPECT_EQ(GetCurrentTimeZoneAdjustmentCachedValue(), -14400);
}

TEST(UTCoffset, IsTheOffsetOfThatLocalTimeInItsSeason) {
    ScopedTimeZone zone("LHST-10:30LHDT-11,M10.1.0,M4.1.0");
    // datetime months count from 0 here, so 6 is July and 11 is December. 00:10 on 15 December
    // local time is 13:10 on the 14th in UTC, still in daylight time.
    const datetime winter = {2024, 6, 0, 0, 15, 12, 0, 0, 0};
    const datetime summer = {2024, 11, 0, 0, 15, 12, 0, 0, 0};
    // 00:10 local is the previous day in UTC.
    const datetime after_midnight = {2024, 11, 0, 0, 15, 0, 10, 0, 0};
    EXPECT_EQ(UTCoffset(&winter), 37800);
    EXPECT_EQ(UTCoffset(&summer), 39600);
    EXPECT_EQ(UTCoffset(&after_midnight), 39600);
}

TEST(UTCoffset, WestOfUtcAcrossMidnightAndTheNewYear) {
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    // 22:30 on 31 December 2023 EST is 03:30 UTC on 1 January 2024, yet the answer is the offset
    // of the local date's season.
    const datetime late_evening = {2023, 11, 0, 0, 31, 22, 30, 0, 0};
    const datetime summer_noon = {2024, 6, 0, 0, 4, 12, 0, 0, 0};
    EXPECT_EQ(UTCoffset(&late_evening), -18000);
    EXPECT_EQ(UTCoffset(&summer_noon), -14400);
}

TEST(UTCoffset, YearsOutsideTheTimeRangeUseAYearWithTheSameCalendar) {
    // The rule's daylight saving began in 1973 on 11 March and in 1900 would
    // have begun on 11 March too (same calendar): the offset of 1973's.
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    const datetime in_1900 = {1900, 2, 0, 0, 11, 12, 0, 0, 0};
    const datetime before_1900_change = {1900, 2, 0, 0, 10, 12, 0, 0, 0};
    const datetime in_2100 = {2100, 6, 0, 0, 1, 12, 0, 0, 0};
    EXPECT_EQ(UTCoffset(&in_1900), -14400);
    // The day before the second Sunday of March still gets standard time, so the substituted year
    // keeps the rule's dates.
    EXPECT_EQ(UTCoffset(&before_1900_change), -18000);
    EXPECT_EQ(UTCoffset(&in_2100), -14400);
}

TEST(SystemTime, CurrentTimeIsLocalOrUtcBySelector) {
    ScopedTimeZone zone("IST-5:30");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 2, 29, 20, 0, 0));
    struct tm out = {};
    // Selector 0 gives local time: 20:00 UTC on 29 February plus 5:30 is 01:30 on 1 March.
    // Selector 1 gives UTC.
    EXPECT_EQ(FindCurrentTime(&out, 0), &out);
    EXPECT_EQ(out.tm_mday, 1);
    EXPECT_EQ(out.tm_hour, 1);
    EXPECT_EQ(out.tm_min, 30);
    EXPECT_EQ(FindCurrentTime(&out, 1), &out);
    EXPECT_EQ(out.tm_mday, 29);
    EXPECT_EQ(out.tm_hour, 20);
    // An unknown selector returns null and leaves out untouched, which the marker 99 shows.
    out.tm_hour = 99;
    EXPECT_EQ(FindCurrentTime(&out, 2), nullptr);
    EXPECT_EQ(out.tm_hour, 99);
}

TEST(SystemTime, FileInfoBreaksDownTheFilesTimes) {
    ScopedTimeZone zone("IST-5:30");
    TempDir dir;
    const std::string path = dir.path() + "/stamped";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // 2024-02-29 20:00:00 UTC
    const struct utimbuf times = {1709236800, 1709236800};
    ASSERT_EQ(utime(path.c_str(), &times), 0);

    a_posix_statbuf st;
    struct tm changed, modified, accessed;
    // The last argument picks UTC (1) or local time (0), as in FindCurrentTime. tm_mon 2 is March
    // because struct tm months start at 0.
    EXPECT_EQ(FindFileInfo(path.c_str(), &st, &changed, &modified, &accessed, 1), 1);
    EXPECT_EQ(st.modification_time, 1709236800);
    EXPECT_EQ(modified.tm_hour, 20);
    EXPECT_EQ(accessed.tm_mday, 29);
    EXPECT_EQ(FindFileInfo(path.c_str(), &st, &changed, &modified, &accessed, 0), 1);
    EXPECT_EQ(modified.tm_hour, 1);
    EXPECT_EQ(modified.tm_min, 30);
    EXPECT_EQ(accessed.tm_mon, 2);

    // A missing file answers 0, and the size and year checked below come back 0 rather than unset.
    EXPECT_EQ(FindFileInfo((dir.path() + "/missing").c_str(), &st, &changed, &modified, &accessed, 0), 0);
    EXPECT_EQ(st.size, 0);
    EXPECT_EQ(modified.tm_year, 0);
}

}  // namespace
