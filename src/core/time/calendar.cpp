// Day numbers and the conversions between calendar dates and jdate values.
#include "core/time/calendar.h"

#include "core/time/jdate_parts.h"

namespace {

constexpr uint32_t DAYS_PER_400_YEARS = 146097;
constexpr uint32_t DAYS_PER_4_YEARS = 1461;
constexpr uint32_t DAY_OF_1900_01_01 = 693902;
constexpr uint32_t DB_MINUTE_FORM_BIAS = 841518720;
constexpr uint32_t DB_DATE_ONLY_BIAS = 975736449;
constexpr int32_t DB_DATE_ONLY_FIRST = -975736448;
constexpr int32_t DB_DATE_ONLY_LAST = -841518721;

// The day number of a date, counted from 0000-03-01 as day 1 (years start in
// March, so the leap day ends a counting year). Months 1 and 2, and 0 (taken
// as December), belong to the counting year that began the March before. A
// negative day counts back from the month's day 0. year is at least 1 for
// months below 3.
constexpr int64_t day_number(uint64_t month, int64_t day, uint64_t year) {
    const bool before_march = month < 3;
    // 0 = March .. 11 = February; month 0 gives 9, and months past 12 count on.
    const uint64_t march_month = before_march ? month + 9 : month - 3;
    const uint64_t counting_year = before_march ? year - 1 : year;                 // [0, year]
    const uint64_t century_days = (counting_year / 100 * DAYS_PER_400_YEARS) / 4;  // whole centuries
    const uint64_t year_days = ((counting_year % 100) * DAYS_PER_4_YEARS) / 4;     // [0, 36159]
    const uint64_t month_days = (march_month * 153 + 2) / 5;                       // [0, 337] for [0, 11]
    return static_cast<int64_t>(century_days + year_days + month_days) + day;
}

// A date of the proleptic Gregorian calendar.
struct a_calendar_date {
    int64_t year;
    unsigned month;        // 0 = January .. 11 = December
    unsigned day;          // 1 .. 31
    unsigned day_of_year;  // 0 = 1 January .. 365
};

// The date of day number day (at least 1): the inverse of day_number.
constexpr a_calendar_date date_of_day_number(uint32_t day) {
    // Counted in quarter days, a century of 36524.25 days divides evenly.
    const int64_t quarter_days = 4 * static_cast<int64_t>(day) - 1;                   // [3, 2^34 - 5]
    const int64_t centuries = quarter_days / DAYS_PER_400_YEARS;                      // [0, 117594]
    const int64_t quarter_days_of_century = (quarter_days % DAYS_PER_400_YEARS) | 3;  // [3, 146099]
    const int64_t year_of_century = quarter_days_of_century / DAYS_PER_4_YEARS;       // [0, 99]
    // 0 = 1 March .. 365 = 29 February.
    const int64_t day_of_march_year = (quarter_days_of_century % DAYS_PER_4_YEARS) / 4;
    const int64_t march_month = (5 * day_of_march_year + 2) / 153;           // [0, 11], 0 = March
    const int64_t day_of_month = (5 * day_of_march_year + 2) % 153 / 5 + 1;  // [1, 31]
    const int64_t counting_year = centuries * 100 + year_of_century;         // [0, 11759499]
    if (march_month >= 10) {
        // January and February close the counting year and open the next calendar year.
        const int64_t day_of_year = day_of_march_year - 306;  // [0, 59]
        return {counting_year + 1, static_cast<unsigned>(march_month - 10), static_cast<unsigned>(day_of_month),
                static_cast<unsigned>(day_of_year)};
    }
    // 59 = 1 March of a common year .. 365 = 31 December of a leap year.
    const int64_t day_of_year = day_of_march_year + 59 + leapyear(static_cast<unsigned>(counting_year));
    return {counting_year, static_cast<unsigned>(march_month + 2), static_cast<unsigned>(day_of_month),
            static_cast<unsigned>(day_of_year)};
}

// True when date is year-(month + 1)-day, day_of_year days after 1 January.
constexpr bool is_date(a_calendar_date date, int64_t year, unsigned month, unsigned day, unsigned day_of_year) {
    return date.year == year && date.month == month && date.day == day && date.day_of_year == day_of_year;
}

// The anchors: the first day, 1900-01-01 (the base of the database days and
// of jday_since_1900), the last day the minute form holds (its 10:07 is the
// form's last value), and the last year that the conversions give in the
// minute form.
static_assert(day_number(3, 1, 0) == 1);
static_assert(day_number(1, 1, 1900) == DAY_OF_1900_01_01);
static_assert(day_number(2, 5, 7911) == JDATE_LAST_MINUTE_FORM_DAY);
static_assert(JDATE_MINUTE_FORM_MAX == JDATE_LAST_MINUTE_FORM_DAY * MINUTES_PER_DAY + 10 * 60 + 7);
static_assert(day_number(12, 31, JDATE_LAST_MINUTE_FORM_YEAR) < JDATE_LAST_MINUTE_FORM_DAY);
static_assert(is_date(date_of_day_number(1), 0, 2, 1, 60));
static_assert(is_date(date_of_day_number(DAY_OF_1900_01_01), 1900, 0, 1, 0));
static_assert(is_date(date_of_day_number(JDATE_LAST_MINUTE_FORM_DAY), 7911, 1, 5, 35));
// 1900-01-01 was a Monday.
static_assert(weekday_of_day(DAY_OF_1900_01_01) == 1);

// The jdate of a date (year from 1) at a minute of the day; a date before day 1
// is outside the calendar and gives 0.
jdate jdate_of_date(unsigned month, int64_t day, unsigned year, uint32_t minute_of_day) {
    int64_t number = day_number(month, day, year);
    if (number < 1) {
        return 0;
    }
    if (year > JDATE_LAST_MINUTE_FORM_YEAR) {
        return JDATE_DATE_ONLY_FLAG | (static_cast<uint32_t>(number) & JDATE_DATE_ONLY_DAY_MASK);
    }
    return join_jdate(static_cast<uint64_t>(number), minute_of_day);
}

}  // namespace

a_day_and_minute split_jdate(jdate j) {
    if (j > JDATE_MINUTE_FORM_MAX) {
        return {j & JDATE_DATE_ONLY_DAY_MASK, 0};
    }
    return {j / MINUTES_PER_DAY, j % MINUTES_PER_DAY};
}

jdate join_jdate(uint64_t day, uint32_t minute) {
    uint64_t value = day * MINUTES_PER_DAY + minute;
    if (day > JDATE_LAST_MINUTE_FORM_DAY || value > JDATE_MINUTE_FORM_MAX) {
        return JDATE_DATE_ONLY_FLAG | (static_cast<uint32_t>(day) & JDATE_DATE_ONLY_DAY_MASK);
    }
    return static_cast<jdate>(value);
}

jdate jday(unsigned month, unsigned day, unsigned year) {
    if (year == 0) {
        return 0;
    }
    return jdate_of_date(month, day, year, 0);
}

jdate jymd(short year, short month, short day) {
    short year_carry = static_cast<short>(month / 12);
    short month_in_year = static_cast<short>(month % 12);
    int full_year = static_cast<short>(year + year_carry);
    if (month_in_year <= 0) {
        month_in_year = static_cast<short>(month_in_year + 12);
        full_year -= 1;
    }
    if (full_year < 1) {
        return 0;
    }
    return jdate_of_date(static_cast<unsigned>(month_in_year), day, static_cast<unsigned>(full_year), 0);
}

uint32_t jday_since_1900(unsigned month, unsigned day, unsigned year) {
    return jdate_date_component(jday(month, day, year)) - DAY_OF_1900_01_01;
}

jdate timetojdate(const datetime* dt) {
    uint32_t minute_of_day = static_cast<uint32_t>(dt->hour) * 60 + dt->minute;
    if (dt->year == 0) {
        return minute_of_day;
    }
    return jdate_of_date(dt->month + 1u, dt->day, dt->year, minute_of_day);
}

void jdatetotime(jdate j, datetime* dt) {
    a_day_and_minute parts = split_jdate(j);
    dt->hour = static_cast<uint8_t>(parts.minute / 60);
    dt->minute = static_cast<uint8_t>(parts.minute % 60);
    dt->second = 0;
    dt->fraction = 0;
    dt->weekday = static_cast<uint8_t>(weekday_of_day(parts.day));
    if (parts.day == 0) {
        dt->year = 0;
        dt->month = 0;
        dt->day = 0;
        dt->day_of_year = 0;
        return;
    }
    const a_calendar_date date = date_of_day_number(parts.day);
    dt->year = static_cast<uint16_t>(date.year);
    dt->month = static_cast<uint8_t>(date.month);
    dt->day = static_cast<uint8_t>(date.day);
    dt->day_of_year = static_cast<uint16_t>(date.day_of_year);
}

uint32_t jdate_date_component(jdate j) { return split_jdate(j).day; }

uint32_t jdate_time_component(jdate j) { return split_jdate(j).minute; }

int32_t jdate_to_db(jdate j) {
    if (j <= JDATE_MINUTE_FORM_MAX) {
        return static_cast<int32_t>(j - DB_MINUTE_FORM_BIAS);
    }
    return static_cast<int32_t>((j & JDATE_DATE_ONLY_DAY_MASK) - DB_DATE_ONLY_BIAS);
}

jdate jdate_from_db(int32_t value) {
    if (value >= DB_DATE_ONLY_FIRST && value <= DB_DATE_ONLY_LAST) {
        return (static_cast<uint32_t>(value) + DB_DATE_ONLY_BIAS) | JDATE_DATE_ONLY_FLAG;
    }
    return static_cast<uint32_t>(value) + DB_MINUTE_FORM_BIAS;
}
