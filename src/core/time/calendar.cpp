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
// negative day counts back from the month's day 0.
int64_t day_number(uint64_t month, int64_t day, uint64_t year) {
    uint64_t march_month;
    uint64_t counting_year;
    if (month < 3) {
        march_month = month + 9;
        counting_year = year - 1;
    } else {
        march_month = month - 3;
        counting_year = year;
    }
    uint64_t month_start = (counting_year / 100 * DAYS_PER_400_YEARS) / 4 +
                           ((counting_year % 100) * DAYS_PER_4_YEARS) / 4 + (march_month * 153 + 2) / 5;
    return static_cast<int64_t>(month_start) + day;
}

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

unsigned leapyear(unsigned year) { return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0; }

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
    dt->weekday = static_cast<uint8_t>((parts.day + 2) % 7);
    if (parts.day == 0) {
        dt->year = 0;
        dt->month = 0;
        dt->day = 0;
        dt->day_of_year = 0;
        return;
    }
    const long quarter_days = 4 * static_cast<long>(parts.day) - 1;
    long year = quarter_days / DAYS_PER_400_YEARS * 100;
    const long days_in_century = (quarter_days % DAYS_PER_400_YEARS) | 3;
    year += days_in_century / DAYS_PER_4_YEARS;
    const long day_of_march_year = (days_in_century % DAYS_PER_4_YEARS) / 4;
    const long march_month = (5 * day_of_march_year + 2) / 153;
    dt->day = static_cast<uint8_t>((5 * day_of_march_year + 2) % 153 / 5 + 1);
    if (march_month >= 10) {
        year += 1;
        dt->month = static_cast<uint8_t>(march_month - 10);
        dt->day_of_year = static_cast<uint16_t>(day_of_march_year - 306);
    } else {
        dt->month = static_cast<uint8_t>(march_month + 2);
        dt->day_of_year = static_cast<uint16_t>(day_of_march_year + 59 + leapyear(static_cast<unsigned>(year)));
    }
    dt->year = static_cast<uint16_t>(year);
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
