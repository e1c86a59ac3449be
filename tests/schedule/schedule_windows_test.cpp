/*
 * Checks the schedule window functions against hand-computed minute counts. Each helper calls one
 * function with a moment from moment() and gathers the minutes until the window opens and until it
 * closes into a Window, and expect_windows compares each case under its label. Gaps that span
 * weeks or months are expected values from minutes_between, which counts with std::chrono, so
 * those cases share no arithmetic with the calendar under test.
 */
#include "schedule/schedule_windows.h"

#include <gtest/gtest.h>

#include "schedule_test_support.h"

namespace {

// Minutes from the given moment to the window's start and to its end; zero-initialised, so an
// output the function leaves unwritten reads as 0.
struct Window {
    unsigned long to_start;
    unsigned long to_end;
};

Window everyday(jdate now, uint32_t start, uint32_t end) {
    Window w{};
    everydaySchedule(now, start, end, &w.to_start, &w.to_end);
    return w;
}

Window weekday(jdate now, uint32_t start, uint32_t end) {
    Window w{};
    weekdaySchedule(now, start, end, &w.to_start, &w.to_end);
    return w;
}

Window day_of_month(jdate now, uint32_t day, uint32_t start, uint32_t end) {
    Window w{};
    dayOfMonthSchedule(now, day, start, end, &w.to_start, &w.to_end);
    return w;
}

Window single_weekday(jdate now, uint32_t day, uint32_t start, uint32_t end) {
    Window w{};
    singleWeekdaySchedule(now, day, start, end, &w.to_start, &w.to_end);
    return w;
}

struct WindowCase {
    const char* what;
    Window actual;
    Window expected;
};

void expect_windows(const WindowCase* begin, const WindowCase* end) {
    for (const WindowCase* c = begin; c != end; ++c) {
        EXPECT_EQ(c->actual.to_start, c->expected.to_start) << c->what;
        EXPECT_EQ(c->actual.to_end, c->expected.to_end) << c->what;
    }
}

// Times are minutes since midnight: 1320 is 22:00, 120 is 02:00, 540 is 09:00 and 1020 is 17:00.
// For 22-02 at 03:00 the next start is 19 hours away (1140) and its end 23 hours away (1380). At
// exactly 17:00 the 9-17 window is expected as {0, 0}, and one minute later the next start is
// tomorrow's 09:00, 959 minutes on.
TEST(ScheduleWindows, EverydayWindowTodayOrTomorrowAndAcrossMidnight) {
    const WindowCase cases[] = {
        {"22-02 at 23:00", everyday(moment(2024, 6, 11, 23, 0), 1320, 120), {0, 180}},
        {"22-02 at 01:00", everyday(moment(2024, 6, 11, 1, 0), 1320, 120), {0, 60}},
        {"22-02 at 03:00", everyday(moment(2024, 6, 11, 3, 0), 1320, 120), {1140, 1380}},
        {"9-17 at 08:00", everyday(moment(2024, 6, 11, 8, 0), 540, 1020), {60, 540}},
        {"9-17 at 17:00", everyday(moment(2024, 6, 11, 17, 0), 540, 1020), {0, 0}},
        {"9-17 at 17:01", everyday(moment(2024, 6, 11, 17, 1), 540, 1020), {959, 1439}},
        {"midnight at 00:00", everyday(moment(2024, 6, 11, 0, 0), 0, 0), {0, 0}},
    };
    expect_windows(std::begin(cases), std::end(cases));
}

// Saturday noon to Monday 09:00 is 12 + 24 + 9 hours, or 2700 minutes, and to Monday 17:00 is
// 3180. From Friday 18:00 the next start is also Monday, 63 hours or 3780 minutes away.
TEST(ScheduleWindows, WeekdayWindowSkipsTheWeekend) {
    // 2024-06-08 is a Saturday.
    const WindowCase cases[] = {
        {"Saturday noon", weekday(moment(2024, 6, 8, 12, 0), 540, 1020), {2700, 3180}},
        {"Sunday noon", weekday(moment(2024, 6, 9, 12, 0), 540, 1020), {1260, 1740}},
        {"Monday 08:00", weekday(moment(2024, 6, 10, 8, 0), 540, 1020), {60, 540}},
        {"Thursday 18:00", weekday(moment(2024, 6, 13, 18, 0), 540, 1020), {900, 1380}},
        {"Friday 10:00", weekday(moment(2024, 6, 14, 10, 0), 540, 1020), {0, 420}},
        {"Friday 18:00", weekday(moment(2024, 6, 14, 18, 0), 540, 1020), {3780, 4260}},
    };
    expect_windows(std::begin(cases), std::end(cases));
}

// Days count from 0 for Sunday, so 1 is Monday, 2 Tuesday and 6 Saturday. A start equal to its end
// (780) gives {60, 60}, and a Sunday window running past midnight still counts as open at 01:00 on
// Monday.
TEST(ScheduleWindows, SingleWeekdayWindowThisWeekOrNext) {
    // 2024-06-11 is a Tuesday.
    const WindowCase cases[] = {
        {"Monday from Tuesday",
         single_weekday(moment(2024, 6, 11, 12, 0), 1, 600, 660),
         {minutes_between(2024, 6, 11, 12, 0, 2024, 6, 17, 10, 0),
          minutes_between(2024, 6, 11, 12, 0, 2024, 6, 17, 11, 0)}},
        {"Tuesday later today", single_weekday(moment(2024, 6, 11, 12, 0), 2, 780, 780), {60, 60}},
        {"Tuesday open now", single_weekday(moment(2024, 6, 11, 12, 0), 2, 600, 780), {0, 60}},
        {"Saturday from Tuesday",
         single_weekday(moment(2024, 6, 11, 12, 0), 6, 0, 60),
         {minutes_between(2024, 6, 11, 12, 0, 2024, 6, 15, 0, 0),
          minutes_between(2024, 6, 11, 12, 0, 2024, 6, 15, 1, 0)}},
        {"Sunday night into Monday, on Monday 01:00", single_weekday(moment(2024, 6, 10, 1, 0), 0, 1380, 120), {0, 60}},
    };
    expect_windows(std::begin(cases), std::end(cases));
}

// A day the month lacks, or one already past, moves to the next month that has it. The 31st seen
// from April lands on 31 May, and the 31st from 31 January after its window skips February to 31
// March. The 29th in leap-year 2024 lands on 29 February, and December rolls into the next
// January.
TEST(ScheduleWindows, DayOfMonthWindowThisMonthOrTheNextThatHasTheDay) {
    const WindowCase cases[] = {
        {"15th open now", day_of_month(moment(2024, 4, 15, 10, 0), 15, 540, 1020), {0, 420}},
        {"15th tomorrow", day_of_month(moment(2024, 4, 14, 10, 0), 15, 540, 1020), {1380, 1860}},
        {"31st in April points to 31 May",
         day_of_month(moment(2024, 4, 15, 12, 0), 31, 600, 600),
         {minutes_between(2024, 4, 15, 12, 0, 2024, 5, 31, 10, 0),
          minutes_between(2024, 4, 15, 12, 0, 2024, 5, 31, 10, 0)}},
        {"31st passed in January skips February",
         day_of_month(moment(2024, 1, 31, 11, 0), 31, 540, 600),
         {minutes_between(2024, 1, 31, 11, 0, 2024, 3, 31, 9, 0),
          minutes_between(2024, 1, 31, 11, 0, 2024, 3, 31, 10, 0)}},
        {"30th passed in January 2023 skips February",
         day_of_month(moment(2023, 1, 30, 12, 0), 30, 600, 600),
         {minutes_between(2023, 1, 30, 12, 0, 2023, 3, 30, 10, 0),
          minutes_between(2023, 1, 30, 12, 0, 2023, 3, 30, 10, 0)}},
        {"29th passed in January of a leap year",
         day_of_month(moment(2024, 1, 29, 12, 0), 29, 600, 600),
         {minutes_between(2024, 1, 29, 12, 0, 2024, 2, 29, 10, 0),
          minutes_between(2024, 1, 29, 12, 0, 2024, 2, 29, 10, 0)}},
        {"5th passed in December",
         day_of_month(moment(2024, 12, 20, 0, 0), 5, 480, 480),
         {minutes_between(2024, 12, 20, 0, 0, 2025, 1, 5, 8, 0),
          minutes_between(2024, 12, 20, 0, 0, 2025, 1, 5, 8, 0)}},
        {"31st passed in December",
         day_of_month(moment(2024, 12, 31, 12, 0), 31, 480, 480),
         {minutes_between(2024, 12, 31, 12, 0, 2025, 1, 31, 8, 0),
          minutes_between(2024, 12, 31, 12, 0, 2025, 1, 31, 8, 0)}},
        {"15th across midnight at 01:00 on the 16th", day_of_month(moment(2024, 4, 16, 1, 0), 15, 1320, 120), {0, 60}},
    };
    expect_windows(std::begin(cases), std::end(cases));
}

// A window across midnight (start 1320 after end 120) is expected to shift back by the end's 120
// minutes: start becomes 1200, end becomes 1440, and 1 March 01:00 becomes 29 February 23:00,
// across the leap day. A window whose start precedes its end changes nothing.
TEST(ScheduleWindows, CrossDayShiftMovesTheMomentBackAsAWhole) {
    unsigned long now = moment(2024, 3, 1, 1, 0);
    unsigned long start = 1320;
    unsigned long end = 120;
    transformCrossDaySchedule(&now, &start, &end);
    EXPECT_EQ(now, moment(2024, 2, 29, 23, 0));
    EXPECT_EQ(start, 1200u);
    EXPECT_EQ(end, 1440u);
    unsigned long plain_start = 540;
    unsigned long plain_end = 1020;
    unsigned long unchanged = moment(2024, 3, 1, 1, 0);
    transformCrossDaySchedule(&unchanged, &plain_start, &plain_end);
    EXPECT_EQ(unchanged, moment(2024, 3, 1, 1, 0));
    EXPECT_EQ(plain_start, 540u);
    EXPECT_EQ(plain_end, 1020u);
}

// The expected value keeps the same high bits and lowers only the low part, by one.
TEST(ScheduleWindows, CrossDayShiftOfADateOnlyMomentMovesOneDay) {
    unsigned long now = 0xF8000000u | 2889500u;
    unsigned long start = 1320;
    unsigned long end = 120;
    transformCrossDaySchedule(&now, &start, &end);
    EXPECT_EQ(now, 0xF8000000u | 2889499u);
}

// Months here count from 0, so 1 is February: 1900 is not a leap year and 2000 is, by the century
// rule.
TEST(ScheduleWindows, ValidDayAndLastDayOfMonth) {
    struct Case {
        uint16_t year;
        uint8_t month;  // 0 = January
        uint8_t day;
        int valid;
    };
    const Case cases[] = {
        {2023, 0, 31, 1},  {2023, 3, 30, 1},  {2023, 3, 31, 0},  {2023, 1, 28, 1}, {2023, 1, 29, 0},
        {2024, 1, 29, 1},  {2024, 1, 30, 0},  {1900, 1, 29, 0},  {2000, 1, 29, 1}, {2023, 12, 28, 1},
        {2023, 12, 29, 0}, {2023, 11, 31, 1}, {2023, 10, 31, 0},
    };
    for (const Case& c : cases) {
        datetime dt = {};
        dt.year = c.year;
        dt.month = c.month;
        dt.day = c.day;
        EXPECT_EQ(validDay(&dt), c.valid) << c.year << "/" << int{c.month} << "/" << int{c.day};
    }
    EXPECT_EQ(lastDayOfMonth(moment(2023, 2, 10, 5, 0)), 28u);
    EXPECT_EQ(lastDayOfMonth(moment(2024, 2, 10, 5, 0)), 29u);
    EXPECT_EQ(lastDayOfMonth(moment(2024, 4, 30, 23, 59)), 30u);
    EXPECT_EQ(lastDayOfMonth(moment(2024, 12, 1, 0, 0)), 31u);
    EXPECT_EQ(lastDayOfMonth(0), 31u);
}

}  // namespace
