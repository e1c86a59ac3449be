// The T-SQL date functions over timestamps: DATEADD, DATEDIFF and DATEPART
// with their part codes, and the ISO 8601 week rules they use.
#pragma once

#include "core/time/calendar.h"

// Part codes shared by the three functions.
enum a_tsql_date_part : short {
    TSQL_PART_NONE = 0,
    TSQL_PART_YEAR = 1,
    TSQL_PART_MONTH = 2,
    TSQL_PART_DAY = 3,
    TSQL_PART_HOUR = 4,
    TSQL_PART_MINUTE = 5,
    TSQL_PART_SECOND = 6,
    TSQL_PART_WEEKDAY = 7,
    TSQL_PART_QUARTER = 8,
    TSQL_PART_WEEK = 9,
    TSQL_PART_DAY_OF_YEAR = 10,
    TSQL_PART_MILLISECOND = 11,
    TSQL_PART_MICROSECOND = 12,
    TSQL_PART_ISO_WEEK = 13,
    TSQL_PART_ISO_YEAR = 14,
    TSQL_PART_ISO_WEEKDAY = 15,
};

// Adds n units of part to *ts in place: weekday and day of year add days,
// quarter adds 3 * n months, millisecond drops the microseconds below the
// millisecond. Part 0, the ISO parts and codes outside 0-15 change nothing.
void timestamp_DATEADD(short part, long n, a_timestamp* ts);

// b minus a in units of part: week counts Sunday-started weeks, quarter
// calendar quarters, day of year subtracts the days of the year (the years
// are ignored). Parts 0, 7 (weekday), the ISO parts and codes outside 0-15 give 0.
long long timestamp_DATEDIFF(short part, const a_timestamp* a, const a_timestamp* b);

// The value of part in *ts: year, month 1-12, day, hour, minute, second,
// weekday 1 (Sunday)-7, quarter 1-4, week of the year (Sunday-started, week 1
// holds 1 January), day of the year 1-366, millisecond, microsecond, ISO week,
// ISO week-numbering year, ISO weekday 1 (Monday)-7. Other codes give 0.
long timestamp_DATEPART(short part, const a_timestamp* ts);

// Fills *out with the broken-down form of day/month(1-12)/year.
void GetDateInfo(unsigned year, unsigned month, unsigned day, datetime* out);

// The number of days of early January of year that belong to the previous
// year's last ISO week (3 when 1 January is a Friday, 2 Saturday, 1 Sunday,
// else 0); *offset receives the weekday of 1 January (Monday 1 .. Sunday 7)
// less 1 for Monday to Thursday, less 8 for Friday to Sunday.
unsigned FirstWeekDaysInPrevYear(unsigned year, int* offset);

// 1 when dt (29-31 December) lies in ISO week 1 of the next year, else 0.
int IsPartOfNextYear(const datetime* dt);
