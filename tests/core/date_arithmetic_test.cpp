/*
 * Checks the adders and differences on a_timestamp, which holds a jdate date plus sub_minute
 * microseconds within the minute. A jdate is in one of two forms. The minute form is day * 1440 +
 * minute of day. For days beyond that form's range, the date-only form sets 0xF8000000 over the
 * day number. at() builds minute-form timestamps, and its last argument is the microseconds within
 * the minute.
 */
#include "core/time/date_arithmetic.h"

#include <gtest/gtest.h>

#include "core/time/date_difference.h"
#include "time_test_support.h"

namespace {

using Addition = void (*)(a_timestamp*, long);

// One table drives every adder because they all share the signature (a_timestamp*, long).
struct AdditionCase {
    const char* name;
    Addition add;
    a_timestamp start;
    long n;
    a_timestamp expected;
};

TEST(DateArithmetic, AdditionsLandOnTheExpectedDayAndTime) {
    // Month and year additions clamp to the target month's last day and keep the time of day. So
    // 31 Jan 2001 + 1 month is 28 Feb, and 29 Feb 2000 - 100 years is 28 Feb 1900. Minute, hour
    // and second additions carry across midnight and month ends: 23:50 on 28 Feb + 20 minutes is
    // 00:10 on 1 March.
    const AdditionCase cases[] = {
        {"months 31 Jan 2001 + 1", timestamp_ADDMONTHS, at(2001, 1, 31, 8, 15), 1, at(2001, 2, 28, 8, 15)},
        {"months 31 Jan 2000 + 1", timestamp_ADDMONTHS, at(2000, 1, 31), 1, at(2000, 2, 29)},
        {"months 31 Mar 2001 - 1", timestamp_ADDMONTHS, at(2001, 3, 31), -1, at(2001, 2, 28)},
        {"months 31 Mar 2004 - 1", timestamp_ADDMONTHS, at(2004, 3, 31), -1, at(2004, 2, 29)},
        {"months 15 Nov + 3", timestamp_ADDMONTHS, at(2003, 11, 15), 3, at(2004, 2, 15)},
        {"months 15 Jan - 13", timestamp_ADDMONTHS, at(2003, 1, 15), -13, at(2001, 12, 15)},
        {"months 31 Dec + 14", timestamp_ADDMONTHS, at(2003, 12, 31), 14, at(2005, 2, 28)},
        {"years 29 Feb 2000 + 1", timestamp_ADDYEARS, at(2000, 2, 29, 23, 59), 1, at(2001, 2, 28, 23, 59)},
        {"years 29 Feb 2000 + 4", timestamp_ADDYEARS, at(2000, 2, 29), 4, at(2004, 2, 29)},
        {"years 29 Feb 2000 - 100", timestamp_ADDYEARS, at(2000, 2, 29), -100, at(1900, 2, 28)},
        {"minutes 00:10 - 20", timestamp_ADDMINUTES, at(2001, 3, 1, 0, 10), -20, at(2001, 2, 28, 23, 50)},
        {"minutes + 3 days 5 min", timestamp_ADDMINUTES, at(2001, 3, 1, 0, 10), 1440 * 3 + 5, at(2001, 3, 4, 0, 15)},
        {"minutes 23:50 + 20", timestamp_ADDMINUTES, at(2001, 2, 28, 23, 50), 20, at(2001, 3, 1, 0, 10)},
        {"minutes - 1 day 1 min", timestamp_ADDMINUTES, at(2001, 3, 1, 0, 0), -1441, at(2001, 2, 27, 23, 59)},
        {"hours 01:00 - 2", timestamp_ADDHOURS, at(2001, 3, 1, 1, 0), -2, at(2001, 2, 28, 23, 0)},
        {"hours 22:30 + 50", timestamp_ADDHOURS, at(2001, 3, 1, 22, 30), 50, at(2001, 3, 4, 0, 30)},
        {"days - 1", timestamp_ADDDAYS, at(2000, 3, 1, 6, 7), -1, at(2000, 2, 29, 6, 7)},
        {"weeks + 2", timestamp_ADDWEEKS, at(2000, 12, 25, 6, 7), 2, at(2001, 1, 8, 6, 7)},
        {"seconds 10:00:59.5 + 1", timestamp_ADDSECONDS, at(2001, 5, 5, 10, 0, 59500000), 1,
         at(2001, 5, 5, 10, 1, 500000)},
        {"seconds 10:00:59.5 - 60", timestamp_ADDSECONDS, at(2001, 5, 5, 10, 0, 59500000), -60,
         at(2001, 5, 5, 9, 59, 59500000)},
        {"seconds 00:00:00.5 - 1", timestamp_ADDSECONDS, at(2001, 5, 5, 0, 0, 500000), -1,
         at(2001, 5, 4, 23, 59, 59500000)},
        {"microseconds 59.9999995 + 1", timestamp_ADDMICROSECONDS, at(2001, 5, 5, 10, 0, 59999999), 1,
         at(2001, 5, 5, 10, 1, 0)},
        {"microseconds - 1", timestamp_ADDMICROSECONDS, at(2001, 5, 5, 10, 0, 0), -1, at(2001, 5, 5, 9, 59, 59999999)},
        {"microseconds - 2 minutes", timestamp_ADDMICROSECONDS, at(2001, 5, 5, 10, 0, 7), -120000000,
         at(2001, 5, 5, 9, 58, 7)},
    };
    for (const AdditionCase& c : cases) {
        a_timestamp ts = c.start;
        c.add(&ts, c.n);
        // Both parts are compared, so a wrong carry between them shows.
        EXPECT_EQ(ts.date, c.expected.date) << c.name;
        EXPECT_EQ(ts.sub_minute, c.expected.sub_minute) << c.name;
    }
}

TEST(DateArithmetic, SecondsThatExactlyFillTheMinuteCarryIntoTheNextOne) {
    const struct {
        const char* name;
        a_timestamp start;
        long n;
        a_timestamp expected;
    } cases[] = {
        {"10:00:59 + 1", at(2001, 5, 5, 10, 0, 59000000), 1, at(2001, 5, 5, 10, 1)},
        {"10:00:30 + 30", at(2001, 5, 5, 10, 0, 30000000), 30, at(2001, 5, 5, 10, 1)},
        {"10:00:00 + 60", at(2001, 5, 5, 10, 0), 60, at(2001, 5, 5, 10, 1)},
        {"10:01:30 - 30", at(2001, 5, 5, 10, 1, 30000000), -30, at(2001, 5, 5, 10, 1)},
        {"10:00:01 + 119", at(2001, 5, 5, 10, 0, 1000000), 119, at(2001, 5, 5, 10, 2)},
        {"23:59:59 + 1", at(2001, 5, 5, 23, 59, 59000000), 1, at(2001, 5, 6, 0, 0)},
    };
    for (const auto& c : cases) {
        a_timestamp ts = c.start;
        timestamp_ADDSECONDS(&ts, c.n);
        EXPECT_EQ(ts.date, c.expected.date) << c.name;
        // sub_minute stays below 60,000,000. A second count that fills the minute exactly gives
        // the next minute with sub_minute 0.
        EXPECT_EQ(ts.sub_minute, 0u) << c.name;
    }
}

TEST(DateArithmetic, AddToBaseCarriesMicrosecondsIntoMinutesEitherWay) {
    const a_timestamp base = at(2001, 5, 5, 10, 0, 30000000);
    a_timestamp out;
    // Base 10:00:30 plus 90 s is exactly 10:02:00.
    timestamp_add_to_base(&out, &base, 90000000LL);
    EXPECT_EQ(out.date, at(2001, 5, 5, 10, 2).date);
    EXPECT_EQ(out.sub_minute, 0u);
    // Minus 30.000001 s borrows a minute, giving 09:59:59.999999.
    timestamp_add_to_base(&out, &base, -30000001LL);
    EXPECT_EQ(out.date, at(2001, 5, 5, 9, 59).date);
    EXPECT_EQ(out.sub_minute, 59999999u);
    // 366 days from 5 May 2001 pass no 29 Feb, so the result is 6 May 2002 at the same time.
    timestamp_add_to_base(&out, &base, 86400LL * 1000000 * 366);
    EXPECT_EQ(out.date, at(2002, 5, 6, 10, 0).date);
    EXPECT_EQ(out.sub_minute, 30000000u);
}

TEST(DateArithmetic, ResultPastTheMinuteFormIsThatSameDayDateOnly) {
    // 7911-02-05 (day 2,889,409) fits the minute form only up to 10:07.
    const jdate last_day = 2889409u * 1440u;
    a_timestamp ts = {last_day + 10 * 60 + 7, 0};
    // One minute past that becomes the same day in date-only form, with the time dropped. Adding
    // 60 seconds does the same.
    timestamp_ADDMINUTES(&ts, 1);
    EXPECT_EQ(ts.date, 0xF8000000u | 2889409u);
    ts = {last_day + 10 * 60 + 7, 0};
    timestamp_ADDSECONDS(&ts, 60);
    EXPECT_EQ(ts.date, 0xF8000000u | 2889409u);
    ts = {last_day + 10 * 60 + 6, 0};
    timestamp_ADDMINUTES(&ts, 1);
    EXPECT_EQ(ts.date, last_day + 10 * 60 + 7);
    ts = {last_day + 10 * 60, 0};
    // 10:00 + 14 hours is midnight of the next day, held date-only. Adding a day from 10:00 also
    // drops the time.
    timestamp_ADDHOURS(&ts, 14);
    EXPECT_EQ(ts.date, 0xF8000000u | 2889410u);
    ts = {last_day + 600, 0};
    timestamp_ADDDAYS(&ts, 1);
    EXPECT_EQ(ts.date, 0xF8000000u | 2889410u);
}

TEST(DateArithmetic, NegativeMinuteBorrowsADayBeforeTheFormIsChosen) {
    // One minute before midnight after a date-only day is the day before,
    // held in the minute form when that day fits it.
    a_timestamp ts = {0xF8000000u | 2889410u, 0};
    // Midnight of date-only day 2889410 minus a minute is 23:59 on day 2889409. That is past
    // 10:07, so the value stays date-only.
    timestamp_ADDMINUTES(&ts, -1);
    EXPECT_EQ(ts.date, 0xF8000000u | 2889409u);
    ts = {0xF8000000u | 2889409u, 0};
    timestamp_ADDMINUTES(&ts, -1);
    // The day before, 2889408, fits the minute form: 2889408 * 1440 + 1439 is its 23:59.
    EXPECT_EQ(ts.date, 2889408u * 1440u + 1439u);
    ts = {0xF8000000u | 2889500u, 0};
    timestamp_ADDSECONDS(&ts, -1);
    EXPECT_EQ(ts.date, 0xF8000000u | 2889499u);
}

TEST(DateArithmetic, DateOfAJdateDropsTheTimeOfDay) {
    // jdate_DATE rounds a minute-form value down to its day's midnight, and returns a date-only
    // value unchanged.
    EXPECT_EQ(jdate_DATE(jday(4, 5, 2006) + 1439), jday(4, 5, 2006));
    EXPECT_EQ(jdate_DATE(0xF8000000u | 2889500u), 0xF8000000u | 2889500u);
}

TEST(DateDifference, DifferencesAreSignedInEachUnit) {
    // early is 31 Dec 2000 10:59:01.5, and late is 1 Feb 2003 11:00:00.5.
    const a_timestamp early = at(2000, 12, 31, 10, 59, 1500000);
    const a_timestamp late = at(2003, 2, 1, 11, 0, 500000);
    EXPECT_EQ(timestamp_YEARS(&early, &late), 3);
    EXPECT_EQ(timestamp_YEARS(&late, &early), -3);
    // Months count as (2003 - 2000) * 12 + (2 - 12) = 26.
    EXPECT_EQ(timestamp_MONTHS(&early, &late), 26);
    EXPECT_EQ(timestamp_MONTHS(&late, &early), -26);
    // 730 days to 31 Dec 2002 plus 32 days to 1 Feb 2003 make 762. jdate_DAYS subtracts its first
    // argument from its second, so this argument order gives -762.
    EXPECT_EQ(timestamp_DAYS(&early, &late), 762);
    EXPECT_EQ(timestamp_DAYS(&late, &early), -762);
    EXPECT_EQ(jdate_DAYS(late.date, early.date), -762);
    // 762 / 7 truncates to 108.
    EXPECT_EQ(timestamp_WEEKS(&early, &late), 108);
    EXPECT_EQ(timestamp_WEEKS(&late, &early), -108);
    // The time of day adds one minute, from 10:59 to 11:00. The seconds lose one because 01.5 s to
    // 00.5 s falls a second short of that minute.
    EXPECT_EQ(timestamp_MINUTES(&early, &late), 762LL * 1440 + 1);
    EXPECT_EQ(timestamp_MINUTES(&late, &early), -(762LL * 1440 + 1));
    EXPECT_EQ(timestamp_SECONDS(&early, &late), (762LL * 1440 + 1) * 60 - 1);
    EXPECT_EQ(timestamp_SECONDS(&late, &early), -((762LL * 1440 + 1) * 60 - 1));
}

TEST(DateDifference, HoursTruncateMinutesWithinTheMinuteForm) {
    const a_timestamp before = at(2005, 6, 1, 10, 59);
    const a_timestamp after = at(2005, 6, 1, 11, 0);
    // Hours truncate the minute difference: one minute counts as 0 hours, and 23 h 59 min counts
    // as 23.
    EXPECT_EQ(timestamp_HOURS(&before, &after), 0);
    EXPECT_EQ(timestamp_HOURS(&after, &before), 0);
    const a_timestamp next_day = at(2005, 6, 2, 10, 58);
    EXPECT_EQ(timestamp_HOURS(&before, &next_day), 23);
}

TEST(DateDifference, HoursAgainstADateOnlyDateSubtractWholeHourCounts) {
    const a_timestamp minute_form = {2889408u * 1440u + 10 * 60 + 59, 0};
    const a_timestamp date_only = {0xF8000000u | 2889409u, 0};
    // The minute-form value counts as hour 10 of its day, with its minutes dropped. The date-only
    // value counts as hour 0 of the next day. That gives 24 - 10 = 14 rather than 13.
    EXPECT_EQ(timestamp_HOURS(&minute_form, &date_only), 14);
    EXPECT_EQ(timestamp_HOURS(&date_only, &minute_form), -14);
}

TEST(DateDifference, WeekCountsSundayStartedWeeksFromDayZero) {
    const a_timestamp new_year_2000 = at(2000, 1, 1);
    // 8 June 2024 is a Saturday and 9 June a Sunday, so these two moments, one hour apart, fall in
    // consecutive weeks.
    EXPECT_EQ(timestamp_WEEK(&new_year_2000), (730426 + 2) / 7);
    const a_timestamp saturday = at(2024, 6, 8, 23, 0);
    const a_timestamp sunday = at(2024, 6, 9, 0, 0);
    EXPECT_EQ(timestamp_WEEK(&sunday) - timestamp_WEEK(&saturday), 1);
}

TEST(DateDifference, SetupForDiffOrdersAcrossBothForms) {
    datetime earlier;
    datetime later;
    // A first argument later than the second returns -1. Either way, earlier and later are filled
    // in date order.
    EXPECT_EQ(setup_for_diff(at(2004, 5, 6).date, at(2003, 1, 2).date, &earlier, &later), -1);
    EXPECT_EQ(earlier.year, 2003);
    EXPECT_EQ(later.year, 2004);
    // Equal dates return 1.
    EXPECT_EQ(setup_for_diff(at(2003, 1, 2).date, at(2003, 1, 2).date, &earlier, &later), 1);
    // A date-only value is later than the minute form's last day.
    EXPECT_EQ(setup_for_diff(0xF8000000u | 2889410u, 2889409u * 1440u + 607u, &earlier, &later), -1);
    // later holds day 2889410, which is 6 February 7911, since month 1 is February.
    EXPECT_EQ(later.month, 1);
    EXPECT_EQ(later.day, 6);
}

}  // namespace
