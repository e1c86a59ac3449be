/*
 * Tests a_timestamp, whose date holds jday's day plus the minutes into the day and whose
 * sub_minute holds the time below the minute. Each operation is checked with hand-computed values:
 * conversion to and from datetime, truncation to the second, merging a date with a time, exact and
 * tolerant ordering, and reading the current local time.
 */
#include "core/time/timestamp.h"

#include <gtest/gtest.h>

#include "core/time/current_time.h"
#include "time_test_support.h"

namespace {

// Without the top bit, sub_minute is in microseconds, so second 56 gives 56,000,000 plus the
// fraction. With 0x80000000 set in fraction, the flag is kept and a second counts 10,000,000, so
// second 56 adds 560,000,000.
TEST(Timestamp, SubMinutePartFollowsTheFractionsForm) {
    struct Case {
        uint8_t second;
        int32_t fraction;
        uint32_t sub_minute;
    };
    const Case cases[] = {
        {56, 0x7FFFF, 56000000u + 0x7FFFFu},
        {56, static_cast<int32_t>(0x80000005u), 0x80000005u + 560000000u},
        {0, 999999, 999999u},
        {59, static_cast<int32_t>(0x80000000u | 9999999u), 0x80000000u + 599999999u},
    };
    for (const Case& c : cases) {
        datetime dt = {2001, 2, 0, 0, 4, 12, 34, c.second, c.fraction};
        a_timestamp ts;
        timetotimestamp(&dt, &ts);
        EXPECT_EQ(ts.date, jday(3, 4, 2001) + 12 * 60 + 34);
        EXPECT_EQ(ts.sub_minute, c.sub_minute);
        datetime back;
        timestamptotime(&ts, &back);
        EXPECT_EQ(back.second, c.second);
        EXPECT_EQ(back.fraction, c.fraction);
        EXPECT_EQ(back.hour, 12);
        EXPECT_EQ(back.minute, 34);
    }
}

// Both forms come back in microseconds with no flag: 0x80000000 + 176543210 is 17.6543210 s, which
// truncates to 17,000,000.
TEST(Timestamp, TruncateDropsThePartBelowTheSecondInEitherForm) {
    a_timestamp micro = {jday(3, 4, 2001) + 5, 17654321u};
    truncate_timestamp(&micro);
    EXPECT_EQ(micro.date, jday(3, 4, 2001) + 5);
    EXPECT_EQ(micro.sub_minute, 17000000u);
    a_timestamp hundred_ns = {jday(3, 4, 2001) + 5, 0x80000000u + 176543210u};
    truncate_timestamp(&hundred_ns);
    EXPECT_EQ(hundred_ns.sub_minute, 17000000u);
}

// Only the minute of the day comes from time, so the 600 minutes in the first argument give way to
// 13:07. A first argument with the 0xF8000000 bits set comes back as the date unchanged.
TEST(Timestamp, MergeTakesTheDateOfTheFirstAndTheTimeOfTheSecond) {
    const a_timestamp time = {jday(7, 4, 1999) + 13 * 60 + 7, 42500000u};
    a_timestamp merged;
    mergedatetime(jday(2, 29, 2000) + 600, &time, &merged);
    EXPECT_EQ(merged.date, jday(2, 29, 2000) + 13 * 60 + 7);
    EXPECT_EQ(merged.sub_minute, 42500000u);
    mergedatetime(0xF8000000u | 2889374u, &time, &merged);
    EXPECT_EQ(merged.date, 0xF8000000u | 2889374u);
}

// Answers 0 when equal, 1 when a is later and 2 when a is earlier, ordering by date first.
TEST(Timestamp, CompareOrdersByDateThenSubMinutePart) {
    struct Case {
        a_timestamp a, b;
        int expected;
    };
    const Case cases[] = {
        {{100, 5}, {100, 5}, 0}, {{101, 0}, {100, 59999999}, 1}, {{100, 59999999}, {101, 0}, 2},
        {{100, 6}, {100, 5}, 1}, {{100, 5}, {100, 6}, 2},        {{0xF8000001u, 0}, {0xF7FFFFFFu, 0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timestamp_CMP(&c.a, &c.b), c.expected) << c.a.date << "/" << c.a.sub_minute;
    }
}

// Adds 3 when a is later and 4 when a is earlier by no more than the tolerance. So 200,000 µs
// apart is 4 with a tolerance of 500,000 and 2 with 100,000. The limit is inclusive: 500 apart is
// within 500, but 501 is not. Date 0xFFFFFFFF sorts after 0, so dates compare as unsigned.
TEST(Timestamp, TolerableCompareAnswersWithinOrBeyondTheTolerance) {
    const jdate ten = jday(6, 1, 2010) + 600;
    struct Case {
        a_timestamp a, b;
        unsigned tolerance;
        int expected;
    };
    const Case cases[] = {
        {{ten, 59900000}, {ten + 1, 100000}, 500000, 4},
        {{ten, 59900000}, {ten + 1, 100000}, 100000, 2},
        {{ten + 1, 100000}, {ten, 59900000}, 500000, 3},
        {{ten + 1, 100000}, {ten, 59900000}, 100000, 1},
        {{ten, 7}, {ten, 7}, 0, 0},
        {{ten, 7}, {ten, 7}, 1000, 0},
        {{ten + 2, 0}, {ten, 59999999}, 0xFFFFFFFFu, 1},
        {{ten, 59999999}, {ten + 2, 0}, 0xFFFFFFFFu, 2},
        {{ten, 1000}, {ten, 500}, 500, 3},
        {{ten, 1000}, {ten, 499}, 500, 1},
        // A tolerance near the top of the range does not wrap around.
        {{ten, 30000000}, {ten, 10}, 0xFFFFFFF0u, 3},
        {{ten, 10}, {ten, 30000000}, 0xFFFFFFF0u, 4},
        {{0xFFFFFFFFu, 0}, {0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timestamp_TOLERABLE_CMP(&c.a, &c.b, c.tolerance), c.expected)
            << c.a.date - ten << ":" << c.a.sub_minute << " vs " << c.b.date - ten << ":" << c.b.sub_minute
            << " within " << c.tolerance;
    }
}

// 18:20:42.250001 UTC plus 5:45 is 00:05:42.250001 on 1 January 2024, so date gains 5 minutes. The
// truncated form then drops the 250001.
TEST(Timestamp, NowIsTheCurrentLocalTimeInMicroseconds) {
    ScopedTimeZone zone("<+0545>-5:45");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2023, 12, 31, 18, 20, 42) + 250001);
    a_timestamp now;
    timestampnow(&now);
    EXPECT_EQ(now.date, jday(1, 1, 2024) + 5);
    EXPECT_EQ(now.sub_minute, 42250001u);
    timestampnow_truncated(&now);
    EXPECT_EQ(now.date, jday(1, 1, 2024) + 5);
    EXPECT_EQ(now.sub_minute, 42000000u);
}

}  // namespace
