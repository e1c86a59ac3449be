// DATEADD, DATEDIFF and DATEPART, and the ISO week rules.
#include "core/time/tsql_date.h"

#include "core/time/date_arithmetic.h"
#include "core/time/date_difference.h"
#include "platform/time_units.h"

namespace {

constexpr long MILLISECONDS_PER_MINUTE = 60000;

// Adds n milliseconds; the sub-minute part keeps whole milliseconds only.
void add_milliseconds(a_timestamp* ts, long n) {
    // Takes the whole milliseconds of the current part; microseconds below a millisecond are
    // dropped. Splitting n by the minute keeps the sum small: part 59,999,500 (59,999 ms) plus n =
    // 2 gives sum 60,001, one more minute and rest 1.
    const long milliseconds = ts->sub_minute / 1000;
    long minutes = n / MILLISECONDS_PER_MINUTE + milliseconds / MILLISECONDS_PER_MINUTE;
    const long sum = n % MILLISECONDS_PER_MINUTE + milliseconds % MILLISECONDS_PER_MINUTE;
    minutes += sum / MILLISECONDS_PER_MINUTE;
    long rest = sum % MILLISECONDS_PER_MINUTE;
    // Floors a negative rest: a part of 1,000 ms with n = -1,500 gives sum -500, so rest 59,500
    // and one minute less.
    if (rest < 0) {
        rest += MILLISECONDS_PER_MINUTE;
        minutes -= 1;
    }
    timestamp_ADDMINUTES(ts, minutes);
    // The old sub-minute part is replaced, not added to, since it is already counted in minutes
    // and rest.
    ts->sub_minute = static_cast<uint32_t>(rest * 1000);
}

// Breaks down the date word only; the sub-minute part is not read.
datetime broken_down(const a_timestamp* ts) {
    datetime dt;
    jdatetotime(ts->date, &dt);
    return dt;
}

// The timestamp moved back to the Sunday that starts its week, at the same
// time of day.
a_timestamp back_to_sunday(const a_timestamp* ts) {
    a_timestamp moved = *ts;
    // Moves back by weekday whole days, counted in minutes; a Wednesday (3) moves back 4,320
    // minutes.
    timestamp_ADDMINUTES(&moved, -static_cast<long>(broken_down(ts).weekday) * MINUTES_PER_DAY);
    return moved;
}

// The zero-based month / 3 gives quarter 0 .. 3; the constant cancels in differences.
long quarter_count(const datetime& dt) { return dt.year * 4L + dt.month / 3 + 1; }

// The ISO week number of a broken-down date.
long iso_week(const datetime& dt) {
    if (IsPartOfNextYear(&dt)) {
        return 1;
    }
    int offset;
    const unsigned first = FirstWeekDaysInPrevYear(dt.year, &offset);
    // first counts the January days that belong to the previous ISO year, and offset shifts
    // day_of_year so that week 1 starts at a multiple of 7. For 1 January on a Saturday, first is
    // 2 and offset is -2, so 3 January (day_of_year 2) is week (2 - 2) / 7 + 1 = 1.
    if (dt.day_of_year + 1u > first) {
        return (dt.day_of_year + offset) / 7 + 1;
    }
    int previous_offset;
    // Earlier days take the week of the previous year's last day, day_of_year 364, or 365 in a
    // leap year.
    FirstWeekDaysInPrevYear(dt.year - 1u, &previous_offset);
    const int last_day_of_previous_year = 364 + static_cast<int>(leapyear(dt.year - 1u));
    return (last_day_of_previous_year + previous_offset) / 7 + 1;
}

// The ISO week-numbering year of a broken-down date.
long iso_year(const datetime& dt) {
    if (IsPartOfNextYear(&dt)) {
        return dt.year + 1L;
    }
    int offset;
    if (dt.day_of_year + 1u <= FirstWeekDaysInPrevYear(dt.year, &offset)) {
        return dt.year - 1L;
    }
    return dt.year;
}

}  // namespace

// Weekday and day of year add days, quarter adds three months, and an unknown part leaves *ts
// unchanged.
void timestamp_DATEADD(short part, long n, a_timestamp* ts) {
    switch (part) {
        case TSQL_PART_YEAR:
            timestamp_ADDYEARS(ts, n);
            break;
        case TSQL_PART_MONTH:
            timestamp_ADDMONTHS(ts, n);
            break;
        case TSQL_PART_QUARTER:
            timestamp_ADDMONTHS(ts, 3 * n);
            break;
        case TSQL_PART_DAY:
        case TSQL_PART_WEEKDAY:
        case TSQL_PART_DAY_OF_YEAR:
            timestamp_ADDDAYS(ts, n);
            break;
        case TSQL_PART_WEEK:
            timestamp_ADDWEEKS(ts, n);
            break;
        case TSQL_PART_HOUR:
            timestamp_ADDHOURS(ts, n);
            break;
        case TSQL_PART_MINUTE:
            timestamp_ADDMINUTES(ts, n);
            break;
        case TSQL_PART_SECOND:
            timestamp_ADDSECONDS(ts, n);
            break;
        case TSQL_PART_MILLISECOND:
            add_milliseconds(ts, n);
            break;
        case TSQL_PART_MICROSECOND:
            timestamp_ADDMICROSECONDS(ts, n);
            break;
        default:
            break;
    }
}

long long timestamp_DATEDIFF(short part, const a_timestamp* a, const a_timestamp* b) {
    switch (part) {
        case TSQL_PART_YEAR:
            return timestamp_YEARS(a, b);
        case TSQL_PART_MONTH:
            return timestamp_MONTHS(a, b);
        case TSQL_PART_DAY:
            return timestamp_DAYS(a, b);
        case TSQL_PART_HOUR:
            return timestamp_HOURS(a, b);
        case TSQL_PART_MINUTE:
            return timestamp_MINUTES(a, b);
        case TSQL_PART_SECOND:
            return timestamp_SECONDS(a, b);
        case TSQL_PART_QUARTER:
            return quarter_count(broken_down(b)) - quarter_count(broken_down(a));
        case TSQL_PART_WEEK: {
            // Both are moved back to their Sunday, so the count is of week starts crossed: a
            // Saturday to the next day, a Sunday, gives 1.
            const a_timestamp sunday_a = back_to_sunday(a);
            const a_timestamp sunday_b = back_to_sunday(b);
            return timestamp_DAYS(&sunday_a, &sunday_b) / 7;
        }
        case TSQL_PART_DAY_OF_YEAR:
            // Differences of day of year ignore the year.
            return static_cast<long long>(broken_down(b).day_of_year) - broken_down(a).day_of_year;
        case TSQL_PART_MILLISECOND:
            return timestamp_MINUTES(a, b) * MILLISECONDS_PER_MINUTE +
                   (static_cast<long long>(b->sub_minute / 1000) - a->sub_minute / 1000);
        case TSQL_PART_MICROSECOND:
            return timestamp_MINUTES(a, b) * MICROSECONDS_PER_MINUTE +
                   (static_cast<long long>(b->sub_minute) - a->sub_minute);
        default:
            return 0;
    }
}

long timestamp_DATEPART(short part, const a_timestamp* ts) {
    // In the microsecond form, 30,250,400 gives millisecond 250 and microsecond 250,400.
    const int32_t signed_sub_minute = static_cast<int32_t>(ts->sub_minute);
    switch (part) {
        case TSQL_PART_SECOND:
            return ts->sub_minute / MICROSECONDS_PER_SECOND;
        case TSQL_PART_MILLISECOND:
            return signed_sub_minute % static_cast<int32_t>(MICROSECONDS_PER_SECOND) / 1000;
        case TSQL_PART_MICROSECOND:
            return signed_sub_minute % static_cast<int32_t>(MICROSECONDS_PER_SECOND);
        default:
            break;
    }
    const datetime dt = broken_down(ts);
    switch (part) {
        case TSQL_PART_YEAR:
            return dt.year;
        case TSQL_PART_MONTH:
            // The zero-based month and weekday become 1-based, with Sunday as 1.
            return dt.month + 1;
        case TSQL_PART_DAY:
            return dt.day;
        case TSQL_PART_HOUR:
            return dt.hour;
        case TSQL_PART_MINUTE:
            return dt.minute;
        case TSQL_PART_WEEKDAY:
            return dt.weekday + 1;
        case TSQL_PART_QUARTER:
            return dt.month / 3 + 1;
        case TSQL_PART_WEEK: {
            // Finds the weekday of 1 January, kept non-negative by the double modulo. Day_of_year
            // 40 on weekday 3 gives (-37 % 7 + 7) % 7 = 5, a Friday, and week (40 + 5) / 7 + 1 =
            // 7.
            const int weekday_of_new_year = ((dt.weekday - dt.day_of_year) % 7 + 7) % 7;
            return (dt.day_of_year + weekday_of_new_year) / 7 + 1;
        }
        case TSQL_PART_DAY_OF_YEAR:
            return dt.day_of_year + 1;
        case TSQL_PART_ISO_WEEK:
            return iso_week(dt);
        case TSQL_PART_ISO_YEAR:
            return iso_year(dt);
        case TSQL_PART_ISO_WEEKDAY:
            return dt.weekday == 0 ? 7 : dt.weekday;
        default:
            return 0;
    }
}

void GetDateInfo(unsigned year, unsigned month, unsigned day, datetime* out) {
    jdatetotime(jday(month, day, year), out);
}

unsigned FirstWeekDaysInPrevYear(unsigned year, int* offset) {
    // Year 0 is no date: its "1 January" is day 0, a Tuesday.
    datetime new_year;
    GetDateInfo(year, 1, 1, &new_year);
    // Renumbers the weekday as Monday 1 .. Sunday 7.
    const int weekday = new_year.weekday == 0 ? 7 : new_year.weekday;
    // When 1 January falls on Monday to Thursday, it lies in week 1, which began offset days
    // earlier. When it falls on Friday to Sunday, its first 8 - weekday days belong to the
    // previous year; a Friday gives 3 with offset -3.
    if (weekday <= 4) {
        *offset = weekday - 1;
        return 0;
    }
    *offset = weekday - 8;
    return static_cast<unsigned>(8 - weekday);
}

int IsPartOfNextYear(const datetime* dt) {
    const int weekday = dt->weekday;
    // Holds for a Monday to Wednesday from 29 December whose 31 December, at weekday + 31 - day,
    // is still before Thursday. Monday 30 December gives 1 - 30 + 31 = 2 < 4, so the result is 1.
    return dt->month == 11 && dt->day >= 29 && weekday >= 1 && weekday <= 3 && weekday - dt->day + 31 < 4 ? 1 : 0;
}
