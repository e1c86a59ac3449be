// Additions of years, months, weeks, days, hours, minutes, seconds and
// microseconds to timestamps.
#include "core/time/date_arithmetic.h"

#include "core/time/jdate_parts.h"
#include "platform/time_units.h"

namespace {

constexpr int64_t MINUTES_PER_DAY_SIGNED = MINUTES_PER_DAY;

// The jdate of day (wrapping modulo 2^32) at a minute of the day that may lie
// outside 0 .. 1439 by less than a day either way.
jdate join_with_carry(int64_t day, int64_t minute) {
    if (minute >= MINUTES_PER_DAY_SIGNED) {
        day += 1;
        minute -= MINUTES_PER_DAY_SIGNED;
    } else if (minute < 0) {
        day -= 1;
        minute += MINUTES_PER_DAY_SIGNED;
    }
    return join_jdate(static_cast<uint32_t>(day), static_cast<uint32_t>(minute));
}

// After a move to another month or year, a date that ran into the next month
// (the target month lacks the day) steps back to the target month's last day.
jdate keep_in_target_month(jdate moved, unsigned original_day) {
    datetime check;
    jdatetotime(moved, &check);
    if (check.day == original_day) {
        return moved;
    }
    const uint32_t step = moved > JDATE_MINUTE_FORM_MAX ? 1 : MINUTES_PER_DAY;
    return moved - check.day * step;
}

// Moves the date by days (modulo 2^32, so a "negative" count moves back),
// keeping the time of day.
void add_days(a_timestamp* ts, unsigned long days) {
    const a_day_and_minute parts = split_jdate(ts->date);
    ts->date = join_jdate(static_cast<uint32_t>(parts.day + days), parts.minute);
}

}  // namespace

jdate add_minutes_to_jdate(jdate j, int64_t minutes) {
    const a_day_and_minute parts = split_jdate(j);
    return join_with_carry(parts.day + minutes / MINUTES_PER_DAY_SIGNED,
                           parts.minute + minutes % MINUTES_PER_DAY_SIGNED);
}

void timestamp_ADDYEARS(a_timestamp* ts, long n) {
    datetime dt;
    jdatetotime(ts->date, &dt);
    const unsigned original_day = dt.day;
    dt.year = static_cast<uint16_t>(dt.year + static_cast<unsigned long>(n));
    ts->date = keep_in_target_month(timetojdate(&dt), original_day);
}

void timestamp_ADDMONTHS(a_timestamp* ts, long n) {
    datetime dt;
    jdatetotime(ts->date, &dt);
    const unsigned original_day = dt.day;
    long years = n / 12;
    long month = dt.month + n % 12;
    if (month >= 12) {
        month -= 12;
        years += 1;
    } else if (month < 0) {
        month += 12;
        years -= 1;
    }
    dt.year = static_cast<uint16_t>(dt.year + static_cast<unsigned long>(years));
    dt.month = static_cast<uint8_t>(month);
    ts->date = keep_in_target_month(timetojdate(&dt), original_day);
}

void timestamp_ADDWEEKS(a_timestamp* ts, long n) { add_days(ts, 7 * static_cast<unsigned long>(n)); }

void timestamp_ADDDAYS(a_timestamp* ts, long n) { add_days(ts, static_cast<unsigned long>(n)); }

void timestamp_ADDHOURS(a_timestamp* ts, long n) {
    const a_day_and_minute parts = split_jdate(ts->date);
    ts->date = join_with_carry(parts.day + n / 24, parts.minute + (n % 24) * 60);
}

void timestamp_ADDMINUTES(a_timestamp* ts, long n) { ts->date = add_minutes_to_jdate(ts->date, n); }

void timestamp_ADDSECONDS(a_timestamp* ts, long n) {
    long minutes = n / 60;
    long seconds = n % 60;
    if (seconds < 0) {
        seconds += 60;
        minutes -= 1;
    }
    ts->sub_minute += static_cast<uint32_t>(seconds * MICROSECONDS_PER_SECOND);
    if (ts->sub_minute >= MICROSECONDS_PER_MINUTE) {
        ts->sub_minute -= MICROSECONDS_PER_MINUTE;
        minutes += 1;
    }
    timestamp_ADDMINUTES(ts, minutes);
}

void timestamp_ADDMICROSECONDS(a_timestamp* ts, long n) { timestamp_add_to_base(ts, ts, n); }

void timestamp_add_to_base(a_timestamp* out, const a_timestamp* base, long long microseconds) {
    // Split the addend first, so that adding the base's part cannot overflow.
    int64_t minutes = microseconds / MICROSECONDS_PER_MINUTE;
    int64_t rest = microseconds % MICROSECONDS_PER_MINUTE + base->sub_minute;
    minutes += rest / MICROSECONDS_PER_MINUTE;
    rest %= MICROSECONDS_PER_MINUTE;
    if (rest < 0) {
        rest += MICROSECONDS_PER_MINUTE;
        minutes -= 1;
    }
    out->date = add_minutes_to_jdate(base->date, minutes);
    out->sub_minute = static_cast<uint32_t>(rest);
}

jdate jdate_DATE(jdate j) {
    if (j > JDATE_MINUTE_FORM_MAX) {
        return j;
    }
    return j / MINUTES_PER_DAY * MINUTES_PER_DAY;
}
