/*
 * Tests the T-SQL style date functions over a_timestamp: DATEPART reads one field, DATEADD shifts
 * by a count of a part, and DATEDIFF counts a part between two timestamps. It also tests the ISO
 * week helpers and the style pictures. Week and ISO week answers are checked day by day against
 * std::chrono oracles over long ranges, and the other parts against hand-traced tables. Part codes
 * outside the table answer 0 or leave the timestamp unchanged.
 */
#include "core/time/tsql_date.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/time/tsql_style.h"
#include "time_test_support.h"

namespace tsql_date_test {

using namespace std::chrono;

namespace {

// The oracle for the ISO week date: the week and year of the Thursday of the
// date's Monday-started week.
struct IsoWeekDate {
    int year;
    int week;
};

// Moves to the Thursday of the date's Monday-started week and counts weeks from 1 January of that
// Thursday's year. For Friday 1 January 2021, iso_encoding 5 gives Thursday 31 December 2020,
// which is 365 days after its new year, so week 365/7 + 1 = 53 of 2020.
IsoWeekDate iso_week_date(sys_days day) {
    const unsigned iso_weekday = weekday(day).iso_encoding();  // Monday 1 .. Sunday 7
    const sys_days thursday = day + days(4 - static_cast<int>(iso_weekday));
    const year_month_day thursday_date(thursday);
    const sys_days new_year = sys_days(thursday_date.year() / January / 1);
    return {static_cast<int>(thursday_date.year()), static_cast<int>((thursday - new_year).count() / 7 + 1)};
}

TEST(TsqlDatePart, IsoWeekYearAndWeekdayAgreeWithAnIndependentIsoWeekDate) {
    // The range runs past both ends of 1900 to 2100 to cover the turns of both centuries and the
    // ISO year spill-overs around them. ASSERT stops at the first wrong day instead of reporting
    // thousands.
    for (sys_days day = sys_days(year(1899) / December / 1); day <= sys_days(year(2101) / January / 31);
         day += days(1)) {
        const year_month_day date(day);
        const a_timestamp ts = at(static_cast<unsigned>(static_cast<int>(date.year())),
                                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), 12, 0);
        const IsoWeekDate expected = iso_week_date(day);
        ASSERT_EQ(timestamp_DATEPART(TSQL_PART_ISO_WEEK, &ts), expected.week)
            << static_cast<int>(date.year()) << "-" << static_cast<unsigned>(date.month()) << "-"
            << static_cast<unsigned>(date.day());
        ASSERT_EQ(timestamp_DATEPART(TSQL_PART_ISO_YEAR, &ts), expected.year)
            << static_cast<int>(date.year()) << "-" << static_cast<unsigned>(date.month()) << "-"
            << static_cast<unsigned>(date.day());
        ASSERT_EQ(timestamp_DATEPART(TSQL_PART_ISO_WEEKDAY, &ts), static_cast<long>(weekday(day).iso_encoding()));
    }
}

TEST(TsqlDatePart, IsoWeekEdgeDates) {
    struct Case {
        unsigned year, month, day;
        long week, iso_year;
    };
    const Case cases[] = {
        {2021, 1, 1, 53, 2020},   {2024, 12, 31, 1, 2025}, {2021, 1, 4, 1, 2021},
        {2004, 12, 31, 53, 2004}, {2005, 1, 2, 53, 2004},  {2008, 12, 29, 1, 2009},
    };
    for (const Case& c : cases) {
        const a_timestamp ts = at(c.year, c.month, c.day);
        EXPECT_EQ(timestamp_DATEPART(TSQL_PART_ISO_WEEK, &ts), c.week) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(timestamp_DATEPART(TSQL_PART_ISO_YEAR, &ts), c.iso_year) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(TsqlDatePart, SundayStartedWeekOfTheYearAgreesWithChrono) {
    for (int y = 1990; y <= 2030; ++y) {
        const sys_days new_year = sys_days(year(y) / January / 1);
        // The Sunday-started week counts from the Sunday on or before 1 January, so 1 January is
        // always week 1. In 2024, 1 January is a Monday, the count starts on 31 December 2023, and
        // Sunday 7 January is week 7/7 + 1 = 2.
        const sys_days first_sunday_on_or_before = new_year - days(weekday(new_year).c_encoding());
        for (sys_days day = new_year; day < sys_days(year(y + 1) / January / 1); day += days(1)) {
            const year_month_day date(day);
            const a_timestamp ts =
                at(static_cast<unsigned>(y), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
            ASSERT_EQ(timestamp_DATEPART(TSQL_PART_WEEK, &ts), (day - first_sunday_on_or_before).count() / 7 + 1)
                << y << "-" << static_cast<unsigned>(date.month()) << "-" << static_cast<unsigned>(date.day());
        }
    }
}

TEST(TsqlDatePart, EachPartOfOneTimestamp) {
    // Wednesday 2024-08-14 13:07:45.678901
    const a_timestamp ts = at(2024, 8, 14, 13, 7, 45678901);
    struct Case {
        short part;
        long expected;
    };
    const Case cases[] = {
        {TSQL_PART_NONE, 0},
        {TSQL_PART_YEAR, 2024},
        {TSQL_PART_MONTH, 8},
        {TSQL_PART_DAY, 14},
        {TSQL_PART_HOUR, 13},
        {TSQL_PART_MINUTE, 7},
        {TSQL_PART_SECOND, 45},
        {TSQL_PART_WEEKDAY, 4},
        {TSQL_PART_QUARTER, 3},
        {TSQL_PART_WEEK, 33},
        {TSQL_PART_DAY_OF_YEAR, 227},
        {TSQL_PART_MILLISECOND, 678},
        {TSQL_PART_MICROSECOND, 678901},
        {TSQL_PART_ISO_WEEK, 33},
        {TSQL_PART_ISO_YEAR, 2024},
        {TSQL_PART_ISO_WEEKDAY, 3},
        {16, 0},
        {-1, 0},
        {32767, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timestamp_DATEPART(c.part, &ts), c.expected) << "part " << c.part;
    }
}

TEST(TsqlDatePart, FirstOfJanuaryIsWeekOneAndSundayIsIsoDaySeven) {
    for (unsigned y = 1995; y <= 2030; ++y) {
        const a_timestamp new_year = at(y, 1, 1);
        EXPECT_EQ(timestamp_DATEPART(TSQL_PART_WEEK, &new_year), 1) << y;
    }
    // 9 June 2024 is a Sunday: ISO weekday 7 and T-SQL weekday 1.
    const a_timestamp sunday = at(2024, 6, 9);
    EXPECT_EQ(timestamp_DATEPART(TSQL_PART_ISO_WEEKDAY, &sunday), 7);
    EXPECT_EQ(timestamp_DATEPART(TSQL_PART_WEEKDAY, &sunday), 1);
}

TEST(TsqlDateAdd, DispatchesEachPartToItsUnit) {
    // The start is 10:00:59.5 on 31 January 2001. Month and quarter clamp to the last day of the
    // target month (28 February, 30 April), and WEEKDAY and DAY_OF_YEAR add days. Seconds and
    // smaller units carry into the minute: 59.5 s + 600 ms is 10:01:00.1, and 59.5 s − 59.501 s is
    // 09:59:59.999.
    const a_timestamp start = at(2001, 1, 31, 10, 0, 59500000);
    struct Case {
        short part;
        long n;
        a_timestamp expected;
    };
    const Case cases[] = {
        {TSQL_PART_NONE, 5, start},
        {TSQL_PART_YEAR, 1, at(2002, 1, 31, 10, 0, 59500000)},
        {TSQL_PART_MONTH, 1, at(2001, 2, 28, 10, 0, 59500000)},
        {TSQL_PART_DAY, -1, at(2001, 1, 30, 10, 0, 59500000)},
        {TSQL_PART_HOUR, 14, at(2001, 2, 1, 0, 0, 59500000)},
        {TSQL_PART_MINUTE, -601, at(2001, 1, 30, 23, 59, 59500000)},
        {TSQL_PART_SECOND, 1, at(2001, 1, 31, 10, 1, 500000)},
        {TSQL_PART_WEEKDAY, 2, at(2001, 2, 2, 10, 0, 59500000)},
        {TSQL_PART_QUARTER, 1, at(2001, 4, 30, 10, 0, 59500000)},
        {TSQL_PART_WEEK, -1, at(2001, 1, 24, 10, 0, 59500000)},
        {TSQL_PART_DAY_OF_YEAR, 1, at(2001, 2, 1, 10, 0, 59500000)},
        {TSQL_PART_MILLISECOND, 600, at(2001, 1, 31, 10, 1, 100000)},
        {TSQL_PART_MILLISECOND, -59501, at(2001, 1, 31, 9, 59, 59999000)},
        {TSQL_PART_MICROSECOND, 500001, at(2001, 1, 31, 10, 1, 1)},
        {TSQL_PART_ISO_WEEK, 5, start},
        {TSQL_PART_ISO_YEAR, 5, start},
        {TSQL_PART_ISO_WEEKDAY, 5, start},
        {-3, 5, start},
        {99, 5, start},
    };
    for (const Case& c : cases) {
        a_timestamp ts = start;
        timestamp_DATEADD(c.part, c.n, &ts);
        EXPECT_EQ(ts.date, c.expected.date) << "part " << c.part << " n " << c.n;
        EXPECT_EQ(ts.sub_minute, c.expected.sub_minute) << "part " << c.part << " n " << c.n;
    }
}

TEST(TsqlDateAdd, MillisecondsDropTheMicrosecondsBelowTheMillisecond) {
    a_timestamp ts = at(2001, 1, 31, 10, 0, 1234567);
    // Even a count of 0 keeps only whole milliseconds, so 1.234567 s becomes 1.234 s.
    timestamp_DATEADD(TSQL_PART_MILLISECOND, 0, &ts);
    EXPECT_EQ(ts.sub_minute, 1234000u);
}

TEST(TsqlDateDiff, DispatchesEachPartToItsUnit) {
    // a and b are 2 microseconds apart across the turn of the year. DAY_OF_YEAR subtracts day
    // numbers within the year: 1 − 366 = −365, since 2000 is a leap year.
    const a_timestamp a = at(2000, 12, 31, 23, 59, 59999999);
    const a_timestamp b = at(2001, 1, 1, 0, 0, 1);
    struct Case {
        short part;
        long long expected;
    };
    const Case cases[] = {
        {TSQL_PART_NONE, 0},
        {TSQL_PART_YEAR, 1},
        {TSQL_PART_MONTH, 1},
        {TSQL_PART_DAY, 1},
        {TSQL_PART_HOUR, 0},
        {TSQL_PART_MINUTE, 1},
        {TSQL_PART_SECOND, 0},
        {TSQL_PART_WEEKDAY, 0},
        {TSQL_PART_QUARTER, 1},
        {TSQL_PART_WEEK, 0},
        {TSQL_PART_DAY_OF_YEAR, -365},
        {TSQL_PART_MILLISECOND, 1},
        {TSQL_PART_MICROSECOND, 2},
        {TSQL_PART_ISO_WEEK, 0},
        {TSQL_PART_ISO_YEAR, 0},
        {TSQL_PART_ISO_WEEKDAY, 0},
        {-1, 0},
        {13, 0},
        {100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timestamp_DATEDIFF(c.part, &a, &b), c.expected) << "part " << c.part;
    }
}

TEST(TsqlDateDiff, WeeksCountSundaysCrossedAndWeekdayIsAlwaysZero) {
    const a_timestamp saturday = at(2024, 6, 8, 23, 59);
    const a_timestamp sunday = at(2024, 6, 9, 0, 0);
    const a_timestamp next_saturday = at(2024, 6, 15, 12, 0);
    // Saturday 23:59 to the Sunday after counts 1, Sunday to the next Saturday counts 0, and going
    // back across 9 June counts −1.
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_WEEK, &saturday, &sunday), 1);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_WEEK, &sunday, &next_saturday), 0);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_WEEK, &next_saturday, &saturday), -1);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_WEEKDAY, &saturday, &next_saturday), 0);
}

TEST(TsqlDateDiff, QuartersAndLongSpansInSmallUnits) {
    const a_timestamp a = at(1999, 3, 31);
    const a_timestamp b = at(2001, 4, 1);
    // Q1 1999 to Q2 2001 is (2001 − 1999) × 4 + (2 − 1) = 9 quarters.
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_QUARTER, &a, &b), 9);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_QUARTER, &b, &a), -9);
    const a_timestamp c = at(1900, 1, 1);
    const a_timestamp d = at(2100, 1, 1);
    // 73,049 days
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_MICROSECOND, &c, &d), 73049LL * 86400 * 1000000);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_MILLISECOND, &d, &c), -73049LL * 86400 * 1000);
}

TEST(TsqlDateDiff, DayOfYearIgnoresTheYears) {
    const a_timestamp december = at(2000, 12, 31);
    const a_timestamp january = at(2001, 1, 1);
    const a_timestamp far_january = at(1950, 1, 1);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_DAY_OF_YEAR, &december, &january), -365);
    EXPECT_EQ(timestamp_DATEDIFF(TSQL_PART_DAY_OF_YEAR, &far_january, &december), 365);
}

TEST(TsqlIsoWeek, FirstWeekDaysInPreviousYearByNewYearsWeekday) {
    struct Case {
        unsigned year;
        unsigned days;
        int offset;
    };
    // 1 January: 2024 Monday, 2025 Wednesday, 2026 Thursday, 2021 Friday,
    // 2022 Saturday, 2023 Sunday.
    const Case cases[] = {
        {2024, 0, 0}, {2025, 0, 2}, {2026, 0, 3}, {2021, 3, -3}, {2022, 2, -2}, {2023, 1, -1},
    };
    // days counts the January days before the Monday of ISO week 1, and offset is 1 January minus
    // that Monday. Wednesday in 2025 gives 0 and 2 (Monday 30 December), and Friday in 2021 gives
    // 3 and −3 (Monday 4 January).
    for (const Case& c : cases) {
        // The marker 99 shows that offset is written even when it comes out 0.
        int offset = 99;
        EXPECT_EQ(FirstWeekDaysInPrevYear(c.year, &offset), c.days) << c.year;
        EXPECT_EQ(offset, c.offset) << c.year;
    }
}

TEST(TsqlIsoWeek, YearZeroTakesTheNoDateWeekdayOfDayZero) {
    // Year 0 is no date: its 1 January is day 0, whose weekday is Tuesday.
    int offset = 99;
    // An offset of 1 puts day 0 one day after a Monday, and the no-date timestamp {0, 0} reports
    // ISO week 1 of year 0.
    EXPECT_EQ(FirstWeekDaysInPrevYear(0, &offset), 0u);
    EXPECT_EQ(offset, 1);
    const a_timestamp no_timestamp = {0, 0};
    EXPECT_EQ(timestamp_DATEPART(TSQL_PART_ISO_WEEK, &no_timestamp), 1);
    EXPECT_EQ(timestamp_DATEPART(TSQL_PART_ISO_YEAR, &no_timestamp), 0);
}

TEST(TsqlIsoWeek, PartOfNextYearOnlyFromTheTwentyNinthOfDecember) {
    datetime dt;
    // GetDateInfo takes months from 1. Late December days join next year's ISO week 1 only when
    // their week's Thursday is in January: Monday 30 December 2024 does, and Thursday 31 December
    // 2026 does not.
    GetDateInfo(2024, 12, 30, &dt);
    EXPECT_EQ(IsPartOfNextYear(&dt), 1);
    GetDateInfo(2024, 12, 28, &dt);
    EXPECT_EQ(IsPartOfNextYear(&dt), 0);
    GetDateInfo(2025, 12, 29, &dt);
    EXPECT_EQ(IsPartOfNextYear(&dt), 1);
    GetDateInfo(2026, 12, 31, &dt);
    EXPECT_EQ(IsPartOfNextYear(&dt), 0);
    EXPECT_EQ(dt.weekday, 4);
}

TEST(TsqlStyle, PicturesOfEachStyleAndNoneOutsideTheTable) {
    struct Case {
        unsigned style;
        const char* timestamp;
        const char* time;
    };
    // Each style n below 100 and its n + 100 form share a picture, except that two-digit-year date
    // styles use yyyy in the +100 form. Date-only styles have an empty time picture, and styles
    // outside the table give null for both.
    const Case cases[] = {
        {0, "Mmm dd yyyy hh:nnAA", "hh:nnAA"},
        {100, "Mmm dd yyyy hh:nnAA", "hh:nnAA"},
        {1, "mm/dd/yy", ""},
        {101, "mm/dd/yyyy", ""},
        {2, "yy.mm.dd", ""},
        {102, "yyyy.mm.dd", ""},
        {3, "dd/mm/yy", ""},
        {103, "dd/mm/yyyy", ""},
        {4, "dd.mm.yy", ""},
        {104, "dd.mm.yyyy", ""},
        {5, "dd-mm-yy", ""},
        {105, "dd-mm-yyyy", ""},
        {6, "dd Mmm yy", ""},
        {106, "dd Mmm yyyy", ""},
        {7, "Mmm dd, yy", ""},
        {107, "Mmm dd, yyyy", ""},
        {8, "hh:nn:ss", "hh:nn:ss"},
        {108, "hh:nn:ss", "hh:nn:ss"},
        {9, "Mmm dd yyyy hh:nn:ss:sssAA", "hh:nn:ss:sssAA"},
        {109, "Mmm dd yyyy hh:nn:ss:sssAA", "hh:nn:ss:sssAA"},
        {10, "mm-dd-yy", ""},
        {110, "mm-dd-yyyy", ""},
        {11, "yy/mm/dd", ""},
        {111, "yyyy/mm/dd", ""},
        {12, "yymmdd", ""},
        {112, "yyyymmdd", ""},
        {13, "dd Mmm yyyy hh:nn:ss:sss", "hh:nn:ss:sss"},
        {113, "dd Mmm yyyy hh:nn:ss:sss", "hh:nn:ss:sss"},
        {14, "hh:nn:ss:sss", "hh:nn:ss:sss"},
        {114, "hh:nn:ss:sss", "hh:nn:ss:sss"},
        {20, "yyyy-mm-dd hh:nn:ss", "hh:nn:ss"},
        {120, "yyyy-mm-dd hh:nn:ss", "hh:nn:ss"},
        {21, "yyyy-mm-dd hh:nn:ss.sss", "hh:nn:ss.sss"},
        {121, "yyyy-mm-dd hh:nn:ss.sss", "hh:nn:ss.sss"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(tsql_timestamp_format(c.style), c.timestamp) << c.style;
        EXPECT_STREQ(tsql_time_format(c.style), c.time) << c.style;
    }
    for (unsigned style : {15u, 19u, 22u, 99u, 115u, 200u, 201u, 0xFFFFFFFFu}) {
        EXPECT_EQ(tsql_timestamp_format(style), nullptr) << style;
        EXPECT_EQ(tsql_time_format(style), nullptr) << style;
    }
}

}  // namespace

}  // namespace tsql_date_test
