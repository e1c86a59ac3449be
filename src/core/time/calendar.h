// The library's date and time records and the day-number calendar under them.
//
// A day number counts days in the proleptic Gregorian calendar with day 1 on
// 0000-03-01 (day 0 means no date); weekday_of_day gives its weekday. A jdate holds a day number in one of two forms:
// - minute form: day * 1440 + minute of the day, up to JDATE_MINUTE_FORM_MAX;
// - date-only form: JDATE_DATE_ONLY_FLAG | day, every value above that maximum.
// The conversions from a calendar date use the date-only form for the years
// after JDATE_LAST_MINUTE_FORM_YEAR and the minute form up to it.
#pragma once

#include <cstdint>

using jdate = uint32_t;

constexpr jdate JDATE_MINUTE_FORM_MAX = 0xF7FFFFFFu;
constexpr jdate JDATE_DATE_ONLY_FLAG = 0xF8000000u;
constexpr jdate JDATE_DATE_ONLY_DAY_MASK = 0x07FFFFFFu;
constexpr unsigned JDATE_LAST_MINUTE_FORM_YEAR = 7910;
constexpr uint32_t MINUTES_PER_DAY = 1440;

// A broken-down date and time. Year, month and day all 0 mean no date.
struct datetime {
    uint16_t year;
    uint8_t month;         // 0 = January .. 11 = December
    uint8_t weekday;       // 0 = Sunday .. 6 = Saturday
    uint16_t day_of_year;  // 0 = 1 January .. 365
    uint8_t day;           // day of the month, 1 .. 31
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    // Not negative: microseconds 0 .. 999,999. With bit 31 set: the low 31 bits
    // count units of 100 ns, 0 .. 9,999,999.
    int32_t fraction;
};

// A jdate with the part of its minute down to the microsecond. {0, 0} means
// no timestamp.
struct a_timestamp {
    jdate date;
    // Microsecond form: second * 1,000,000 + microseconds. 100-ns form: bit 31
    // set, plus second * 10,000,000 + units of 100 ns.
    uint32_t sub_minute;
};

// A timestamp in UTC with the offset of local time from UTC in minutes, east positive.
struct a_ztimestamp {
    a_timestamp timestamp;
    int16_t offset;
};

// 1 when year is a Gregorian leap year (divisible by 4, and not by 100 unless
// by 400), else 0.
constexpr unsigned leapyear(unsigned year) { return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0; }

// The number of days of month (0 = January .. 11 = December) in year; 0 for a
// month number above 11.
constexpr unsigned days_in_month(unsigned year, unsigned month) {
    constexpr unsigned char DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 1) {
        return 28 + leapyear(year);
    }
    return month < 12 ? DAYS[month] : 0;
}

// The weekday of day number day: 0 = Sunday .. 6 = Saturday.
constexpr unsigned weekday_of_day(uint32_t day) { return (day + 2) % 7; }

// The jdate of 00:00 of day/month(1-12)/year; 0 for year 0. The day is not
// checked against the month: day 31 of April is 1 May, day 0 the last day of
// the month before. Month 0 counts as December of the previous year.
jdate jday(unsigned month, unsigned day, unsigned year);

// As jday, with any month number brought into range first: month 13 is
// January of the next year, month 0 December and -1 November of the year
// before; a negative day counts back from the month's day 0. A year below 1
// after the month step, or a date before 0000-03-01, gives 0 (no date).
jdate jymd(short year, short month, short day);

// Days from 1900-01-01 to the date, wrapping modulo 2^32 for earlier dates
// (year 0 gives 0 - 693,902).
uint32_t jday_since_1900(unsigned month, unsigned day, unsigned year);

// The jdate of dt's date and minute (seconds dropped; hours and minutes are not
// checked). In the date-only form the time of day is dropped; a year of 0 gives
// just hour * 60 + minute.
jdate timetojdate(const datetime* dt);

// Fills every field of *dt from j: second and fraction 0. Day 0 gives year,
// month, day and day of year 0 (weekday 2).
void jdatetotime(jdate j, datetime* dt);

// The day number of j, in either form.
uint32_t jdate_date_component(jdate j);

// The minute of the day of j; 0 for the date-only form.
uint32_t jdate_time_component(jdate j);

// The signed database form of j: a minute-form value less 841,518,720 (0 is
// 1600-02-29 00:00); a date-only value's day less 975,736,449, which puts the
// date-only days 1 to 2^27 at -975,736,448 .. -841,518,721.
int32_t jdate_to_db(jdate j);

// The jdate of a database value; the inverse of jdate_to_db.
jdate jdate_from_db(int32_t value);
