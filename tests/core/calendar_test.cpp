/*
 * Checks the calendar's day numbers and jdate packing against std::chrono's proleptic Gregorian
 * calendar, with day 1 on 0000-03-01. A jdate is either a minute form, the day times 1440 plus the
 * minute of the day up to 0xF7FFFFFF, or a date-only form, 0xF8000000 or-ed with the day; jday
 * picks the date-only form for years after 7910. check_day expands the expected jdate with
 * jdatetotime, compares the fields with chrono, and from year 1 on rebuilds the jdate through jday
 * and timetojdate.
 */
#include "core/time/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/time/jdate_parts.h"

namespace calendar_test {

using namespace std::chrono;

namespace {

// The oracle: std::chrono's proleptic Gregorian calendar, with day 1 placed
// on 0000-03-01 as the day numbers count.
const sys_days DAY_ONE = sys_days(year(0) / March / 1);

// The cast to long makes day 0 land on 0000-02-29, the day before DAY_ONE, instead of wrapping the
// unsigned subtraction.
sys_days chrono_day(uint32_t day_number) { return DAY_ONE + days(static_cast<long>(day_number) - 1); }

// Dates before 0000-03-01 give zero or less, which wraps in the cast: 0000-01-01 gives -59, that
// is 4294967237.
uint32_t chrono_day_number(const year_month_day& date) {
    return static_cast<uint32_t>((sys_days(date) - DAY_ONE).count() + 1);
}

std::string text(const year_month_day& date) {
    return std::to_string(static_cast<int>(date.year())) + "-" + std::to_string(static_cast<unsigned>(date.month())) +
           "-" + std::to_string(static_cast<unsigned>(date.day()));
}

// Checks the broken-down form of one day number against std::chrono.
::testing::AssertionResult broken_down_matches_chrono(uint32_t day_number, const datetime& dt) {
    const sys_days day = chrono_day(day_number);
    const year_month_day date(day);
    // Day of year counts from 0 at January 1, so 2000-03-01 gives 31 + 29 = 60; the month is
    // compared as 0-based, and the weekday in chrono's C encoding, with Sunday as 0.
    const int expected_day_of_year = static_cast<int>((day - sys_days(date.year() / January / 1)).count());
    if (dt.year != static_cast<int>(date.year()) || dt.month + 1u != static_cast<unsigned>(date.month()) ||
        dt.day != static_cast<unsigned>(date.day()) || dt.weekday != weekday(day).c_encoding() ||
        dt.day_of_year != expected_day_of_year) {
        return ::testing::AssertionFailure()
               << "day " << day_number << ": got " << dt.year << "-" << dt.month + 1 << "-" << int{dt.day}
               << " weekday " << int{dt.weekday} << " day of year " << dt.day_of_year << ", expected " << text(date)
               << " weekday " << weekday(day).c_encoding() << " day of year " << expected_day_of_year;
    }
    return ::testing::AssertionSuccess();
}

// The jdate jday gives for a date: the minute form up to 7910, the date-only form after.
jdate expected_jdate(const year_month_day& date) {
    const uint32_t day_number = chrono_day_number(date);
    // The date-only form starts at 7911-01-01, day 2,889,374, though the minute form could still
    // hold days up to 2,889,409.
    if (static_cast<int>(date.year()) > 7910) {
        return 0xF8000000u | day_number;
    }
    return day_number * 1440u;
}

void check_day(uint32_t day_number) {
    const year_month_day date(chrono_day(day_number));
    datetime dt;
    jdatetotime(expected_jdate(date), &dt);
    ASSERT_TRUE(broken_down_matches_chrono(day_number, dt));
    // Year 0 is checked in one direction only, since jday(3, 1, 0) gives 0 and not that day times
    // 1440.
    if (static_cast<int>(date.year()) >= 1) {
        ASSERT_EQ(jday(static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       static_cast<unsigned>(static_cast<int>(date.year()))),
                  expected_jdate(date))
            << text(date);
        ASSERT_EQ(timetojdate(&dt), expected_jdate(date)) << text(date);
    }
}

// Every day of the first 400-year cycle (which holds every leap rule and every
// place of a day in the cycle) and of the years around the change of form;
// the first and last day of every month up to year 10000 (every year's leap
// day, year end and each month's length in every century); and every 97th day
// between, which meets every day of the month and of the week. Each day up to
// year 10000 would cost many seconds under the sanitizers.
TEST(Calendar, EveryDayUpToYear10000MatchesChronoInBothForms) {
    const uint32_t last = chrono_day_number(year(10000) / December / 31);
    // A fatal failure inside the lambda returns only from check_day, so the loop stops itself and
    // each caller step then asserts to end the test.
    auto check_days = [](uint32_t first, uint32_t end, uint32_t step) {
        for (uint32_t day_number = first; day_number <= end; day_number += step) {
            check_day(day_number);
            if (::testing::Test::HasFatalFailure()) return;
        }
    };
    // Both ends are inclusive: day 1 through 0400-03-01.
    check_days(1, chrono_day_number(year(400) / March / 1), 1);
    ASSERT_FALSE(HasFatalFailure());
    // The years on either side of the switch from the minute form to the date-only form.
    check_days(chrono_day_number(year(7909) / January / 1), chrono_day_number(year(7912) / December / 31), 1);
    ASSERT_FALSE(HasFatalFailure());
    check_days(1, last, 97);
    ASSERT_FALSE(HasFatalFailure());
    for (int y = 0; y <= 10000; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            const uint32_t month_start = chrono_day_number(year(y) / month(m) / 1);
            const uint32_t month_end = chrono_day_number(year(y) / month(m) / std::chrono::last);
            for (uint32_t day_number : {month_start, month_end}) {
                // January and February of year 0 wrap to numbers far above last, so this test
                // skips them.
                if (day_number >= 1 && day_number <= last) {
                    check_day(day_number);
                    ASSERT_FALSE(HasFatalFailure());
                }
            }
        }
    }
}

TEST(Calendar, DateOnlyDaysUpToYear32767MatchChrono) {
    const uint32_t last = chrono_day_number(year(32767) / December / 31);
    for (uint32_t day_number = chrono_day_number(year(10001) / January / 1); day_number <= last; day_number += 97) {
        check_day(day_number);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Calendar, MinuteFormHoldsEveryDayUpToItsLastAndBrokenDownMatchesChrono) {
    // Days 2,889,374 .. 2,889,409 (7911-01-01 .. 7911-02-05) exist in both forms.
    for (uint32_t day_number = 2889374; day_number <= 2889409; ++day_number) {
        datetime dt;
        // Minute 607 is 10:07; on the last day, 2,889,409, it gives 0xF7FFFFFF, the largest
        // minute-form value.
        jdatetotime(day_number * 1440u + 607u, &dt);
        ASSERT_TRUE(broken_down_matches_chrono(day_number, dt));
        EXPECT_EQ(dt.hour, 10);
        EXPECT_EQ(dt.minute, 7);
    }
}

TEST(Calendar, ReferenceDayNumbers) {
    EXPECT_EQ(jday(3, 1, 0), 0u);
    EXPECT_EQ(jday(1, 1, 1900), 693902u * 1440u);
    EXPECT_EQ(jday(1, 1, 1970), 719469u * 1440u);
    EXPECT_EQ(jday(1, 1, 2000), 730426u * 1440u);
    EXPECT_EQ(jday(12, 31, 7910), 2889373u * 1440u);
    EXPECT_EQ(jday(1, 1, 7911), 0xF8000000u | 2889374u);
}

TEST(Calendar, DayIsNotCheckedAgainstTheMonth) {
    EXPECT_EQ(jday(4, 31, 2001), jday(5, 1, 2001));
    EXPECT_EQ(jday(3, 0, 2000), jday(2, 29, 2000));
    EXPECT_EQ(jday(1, 0, 2000), jday(12, 31, 1999));
}

TEST(Calendar, BrokenDownDayOneAndDayZero) {
    datetime dt;
    // 1440 is day 1, minute 0: 0000-03-01, with month 2 being March counted from 0 and weekday 3 a
    // Wednesday.
    jdatetotime(1440, &dt);
    EXPECT_EQ(dt.year, 0);
    EXPECT_EQ(dt.month, 2);
    EXPECT_EQ(dt.day, 1);
    EXPECT_EQ(dt.weekday, 3);

    // Jdate 0 does not expand to 0000-02-29; month, day and day of year all come out 0, and only
    // the weekday, 2, is one before day 1's Wednesday.
    jdatetotime(0, &dt);
    EXPECT_EQ(dt.year, 0);
    EXPECT_EQ(dt.month, 0);
    EXPECT_EQ(dt.day, 0);
    EXPECT_EQ(dt.day_of_year, 0);
    EXPECT_EQ(dt.weekday, 2);
    EXPECT_EQ(dt.hour, 0);
    EXPECT_EQ(dt.minute, 0);
}

TEST(Calendar, BrokenDownTimeOfDaySecondAndFraction) {
    datetime dt;
    // Seconds and fraction are set first, so the test shows jdatetotime clears them.
    dt.second = 9;
    dt.fraction = 77;
    jdatetotime(jday(3, 1, 2000) + 12 * 60 + 34, &dt);
    EXPECT_EQ(dt.day_of_year, 60);
    EXPECT_EQ(dt.hour, 12);
    EXPECT_EQ(dt.minute, 34);
    EXPECT_EQ(dt.second, 0);
    EXPECT_EQ(dt.fraction, 0);
    // 2001 has no leap day, so its March 1 is day 59.
    jdatetotime(jday(3, 1, 2001), &dt);
    EXPECT_EQ(dt.day_of_year, 59);
}

TEST(Calendar, DateOnlyFormHasNoTimeOfDay) {
    datetime dt;
    jdatetotime(0xF8000000u | 2889374u, &dt);
    EXPECT_EQ(dt.year, 7911);
    EXPECT_EQ(dt.month, 0);
    EXPECT_EQ(dt.day, 1);
    EXPECT_EQ(dt.hour, 0);
    EXPECT_EQ(dt.minute, 0);
    // The date-only form holds no minutes, so its time component is 0 and its date component is
    // the day itself.
    EXPECT_EQ(jdate_time_component(0xF8000000u | 2889374u), 0u);
    EXPECT_EQ(jdate_date_component(0xF8000000u | 2889374u), 2889374u);
    EXPECT_EQ(jdate_time_component(730426u * 1440u + 61u), 61u);
    EXPECT_EQ(jdate_date_component(730426u * 1440u + 61u), 730426u);
}

TEST(Calendar, MonthNumbersOutsideTheYearMoveTheYear) {
    struct Case {
        short year, month, day;
        unsigned expected_month, expected_day, expected_year;
    };
    // Months outside 1 to 12 carry into the year: month -13 of 2000 is 14 months before January
    // 2000, November 1998; day 0 or -1 counts back from the first of the month.
    const Case cases[] = {
        {2000, 13, 1, 1, 1, 2001}, {2000, 0, 1, 12, 1, 1999},  {2000, -13, 1, 11, 1, 1998}, {2000, 12, 1, 12, 1, 2000},
        {2000, 25, 5, 1, 5, 2002}, {2000, -1, 1, 11, 1, 1999}, {2000, 3, 0, 2, 29, 2000},   {2000, 3, -1, 2, 28, 2000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jymd(c.year, c.month, c.day), jday(c.expected_month, c.expected_day, c.expected_year))
            << c.year << "/" << c.month << "/" << c.day;
    }
}

TEST(Calendar, YearsBelowOneAreNoDate) {
    // A date that falls in year 0 or earlier gives 0, whether the year is written that way or
    // reached by carrying the month or the day.
    EXPECT_EQ(jymd(0, 5, 1), 0u);
    EXPECT_EQ(jymd(1, 0, 1), 0u);
    EXPECT_EQ(jymd(-3, 5, 1), 0u);
    EXPECT_EQ(jymd(1, 1, -400), 0u);
}

TEST(Calendar, LeapYearsAgreeWithChrono) {
    for (unsigned y = 0; y <= 10000; ++y) {
        ASSERT_EQ(leapyear(y), year(static_cast<int>(y)).is_leap() ? 1u : 0u) << y;
    }
}

TEST(Calendar, DaysInMonthAgreeWithChronoAndAreZeroPastDecember) {
    for (unsigned y : {1u, 1900u, 2000u, 2023u, 2024u, 2100u, 7911u}) {
        for (unsigned month = 0; month < 12; ++month) {
            // The month is 0-based, so January + months(month) names the same month for chrono.
            const year_month_day_last last(year(static_cast<int>(y)) / month_day_last(January + months(month)));
            EXPECT_EQ(days_in_month(y, month), static_cast<unsigned>(last.day())) << y << "/" << month + 1;
        }
        // Month 12 is past December and gives 0 rather than wrapping into the next year.
        EXPECT_EQ(days_in_month(y, 12), 0u) << y;
    }
}

TEST(Calendar, WeekdayOfReferenceDays) {
    struct Case {
        uint32_t day;
        unsigned weekday;
    };
    // 0000-03-01 was a Wednesday, 1900-01-01 a Monday, 2000-01-01 a Saturday.
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{693902, 1}, Case{730426, 6}}) {
        EXPECT_EQ(weekday_of_day(c.day), c.weekday) << c.day;
    }
}

TEST(Calendar, TimeToJdateAddsTheMinuteAndDropsSeconds) {
    struct Case {
        datetime dt;
        jdate expected;
    };
    // Fields are the year, the 0-based month, two fields left at 0, then day, hour, minute, second
    // and fraction. Seconds are dropped; year 0, month 0, day 0 leaves only the 620 minutes; hour
    // 24 carries into the next day; a 7911 date takes the date-only form and loses its time.
    const Case cases[] = {
        {{2000, 1, 0, 0, 29, 13, 45, 59, 999999}, jday(2, 29, 2000) + 13 * 60 + 45},
        {{0, 0, 0, 0, 0, 10, 20, 0, 0}, 620},
        {{7911, 0, 0, 0, 1, 10, 20, 0, 0}, 0xF8000000u | 2889374u},
        {{7910, 11, 0, 0, 31, 23, 59, 0, 0}, 2889373u * 1440u + 1439u},
        {{1999, 11, 0, 0, 31, 24, 30, 0, 0}, jday(1, 1, 2000) + 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timetojdate(&c.dt), c.expected) << c.dt.year << "-" << c.dt.month + 1 << "-" << int{c.dt.day};
    }
}

TEST(Calendar, DayBeyondTheMinuteFormIsKeptAsThatSameDayDateOnly) {
    // Day 255 of December 7910 lies past the minute form's last day.
    const datetime dt = {7910, 11, 0, 0, 255, 10, 0, 0, 0};
    const jdate j = timetojdate(&dt);
    // December 31 of 7910 is day 2,889,373, so day 255 is 2,889,373 - 31 + 255 = 2,889,597, and
    // its 10:00 is dropped.
    EXPECT_EQ(j, 0xF8000000u | (2889373u - 31u + 255u));
}

TEST(Calendar, MinuteFormHoldsItsLastDayUntil1007AndTheDateOnlyFormTakesTheRest) {
    // 7911-02-05 is day 2,889,409; its 10:07 is 0xF7FFFFFF, the largest
    // minute-form value. Reached as day 67 of December 7910 by timetojdate.
    const struct {
        uint32_t day;
        uint8_t hour;
        uint8_t minute;
        jdate expected;
    } cases[] = {
        {2889408, 23, 59, 4160748959u},  // the day before, last minute
        {2889409, 0, 0, 4160748960u},
        {2889409, 10, 7, 0xF7FFFFFFu},
        {2889409, 10, 8, 0xF8000000u | 2889409u},
        {2889409, 23, 59, 0xF8000000u | 2889409u},
        {2889410, 0, 0, 0xF8000000u | 2889410u},
    };
    for (const auto& c : cases) {
        const uint32_t minute = c.hour * 60u + c.minute;
        // The minute form is kept while day * 1440 + minute fits in 0xF7FFFFFF: 2,889,409 * 1440 +
        // 607 fits and + 608 does not, so from 10:08 that day is stored date-only.
        EXPECT_EQ(join_jdate(c.day, minute), c.expected) << "day " << c.day << " minute " << minute;
        const datetime dt = {7910, 11, 0, 0, static_cast<uint8_t>(31 + c.day - 2889373), c.hour, c.minute, 0, 0};
        EXPECT_EQ(timetojdate(&dt), c.expected) << "day " << c.day << " minute " << minute;
    }
    // split_jdate breaks the largest minute-form value back into its day and minute.
    EXPECT_EQ(split_jdate(0xF7FFFFFFu).day, 2889409u);
    EXPECT_EQ(split_jdate(0xF7FFFFFFu).minute, 607u);
}

TEST(Calendar, DaysSince1900) {
    EXPECT_EQ(jday_since_1900(1, 1, 1900), 0u);
    // The result is unsigned, so the day before 1900-01-01 wraps to 0xFFFFFFFF.
    EXPECT_EQ(jday_since_1900(12, 31, 1899), 0xFFFFFFFFu);
    // Year 0 gives day 0 here, so the result is 0 minus 693,902, the day number of 1900-01-01,
    // wrapped.
    EXPECT_EQ(jday_since_1900(1, 1, 0), 0u - 693902u);
    const auto since_1900 = [](const year_month_day& date) {
        return static_cast<uint32_t>((sys_days(date) - sys_days(year(1900) / January / 1)).count());
    };
    EXPECT_EQ(jday_since_1900(7, 4, 8000), since_1900(year(8000) / July / 4));
    EXPECT_EQ(jday_since_1900(3, 1, 2024), since_1900(year(2024) / March / 1));
}

TEST(Calendar, DatabaseFormReferenceValues) {
    // The minute form shifts modulo 2^32 so that jday(2, 29, 1600) gives 0 and jdate 0 gives
    // -841,518,720; thus 0xF7FFFFFF wraps to -975,736,449, one below date-only day 1 at
    // -975,736,448, and date-only day d gives -975,736,448 + d - 1, up to -841,518,722 for day
    // 2^27 - 1.
    EXPECT_EQ(jdate_to_db(jday(2, 29, 1600)), 0);
    EXPECT_EQ(jdate_to_db(0), -841518720);
    EXPECT_EQ(jdate_to_db(0xF8000000u | 1u), -975736448);
    EXPECT_EQ(jdate_to_db(0xF8000000u | 0x07FFFFFFu), -841518722);
    EXPECT_EQ(jdate_from_db(-975736448), 0xF8000000u | 1u);
    EXPECT_EQ(jdate_from_db(-841518722), 0xF8000000u | 0x07FFFFFFu);
    // The range's last value stands for day 2^27, which the 27 bits do not hold.
    EXPECT_EQ(jdate_from_db(-841518721), 0xF8000000u);
    EXPECT_EQ(jdate_from_db(-841518720), 0u);
    EXPECT_EQ(jdate_from_db(-975736449), 0xF7FFFFFFu);
}

TEST(Calendar, DatabaseFormRoundTripsEveryForm) {
    // A sample of minute-form values, stepping by 65521, with the largest checked after the loop;
    // each one must come back unchanged.
    for (uint64_t j = 0; j <= 0xF7FFFFFFu; j += 65521) {
        ASSERT_EQ(jdate_from_db(jdate_to_db(static_cast<jdate>(j))), j);
    }
    ASSERT_EQ(jdate_from_db(jdate_to_db(0xF7FFFFFFu)), 0xF7FFFFFFu);
    for (uint32_t day = 1; day <= 0x07FFFFFFu; day += 4093) {
        ASSERT_EQ(jdate_from_db(jdate_to_db(0xF8000000u | day)), 0xF8000000u | day);
    }
    // 0xFFFFFFFF is the date-only form of the largest 27-bit day.
    ASSERT_EQ(jdate_from_db(jdate_to_db(0xFFFFFFFFu)), 0xFFFFFFFFu);
}

}  // namespace

}  // namespace calendar_test
