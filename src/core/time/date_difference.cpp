// Differences between timestamps in years, months, weeks, days, hours,
// minutes and seconds.
#include "core/time/date_difference.h"

#include "core/time/jdate_parts.h"

namespace {

constexpr int64_t MINUTES_PER_HOUR = 60;

// A date as a count of hours: the minute form's minutes / 60, 24 per day of
// the date-only form.
int64_t hour_count(jdate j) {
    // Values above the minute form's maximum are the date-only form; masking gives the day number,
    // and 24 hours per day puts both forms on the one hour scale that j / 60 gives the minute
    // form.
    if (j > JDATE_MINUTE_FORM_MAX) {
        return 24 * static_cast<int64_t>(j & JDATE_DATE_ONLY_DAY_MASK);
    }
    return j / MINUTES_PER_HOUR;
}

// True when a's moment lies after b's, whatever forms they are in.
bool is_after(jdate a, jdate b) {
    // Compares day numbers, then minutes, because the raw words of the two forms do not order by
    // moment.
    const a_day_and_minute parts_a = split_jdate(a);
    const a_day_and_minute parts_b = split_jdate(b);
    if (parts_a.day != parts_b.day) {
        return parts_a.day > parts_b.day;
    }
    return parts_a.minute > parts_b.minute;
}

}  // namespace

int setup_for_diff(jdate a, jdate b, datetime* earlier, datetime* later) {
    // Equal moments take the second branch and give 1.
    if (is_after(a, b)) {
        jdatetotime(b, earlier);
        jdatetotime(a, later);
        return -1;
    }
    jdatetotime(a, earlier);
    jdatetotime(b, later);
    return 1;
}

long timestamp_YEARS(const a_timestamp* a, const a_timestamp* b) {
    datetime earlier;
    datetime later;
    const int sign = setup_for_diff(a->date, b->date, &earlier, &later);
    return sign * (static_cast<long>(later.year) - earlier.year);
}

long timestamp_MONTHS(const a_timestamp* a, const a_timestamp* b) {
    datetime earlier;
    datetime later;
    const int sign = setup_for_diff(a->date, b->date, &earlier, &later);
    // Day and time are ignored: month 10 of 2020 to month 1 of 2021 gives 12 + (1 - 10) = 3.
    return sign *
           ((static_cast<long>(later.year) - earlier.year) * 12 + (static_cast<long>(later.month) - earlier.month));
}

long timestamp_DAYS(const a_timestamp* a, const a_timestamp* b) { return jdate_DAYS(a->date, b->date); }

long timestamp_WEEKS(const a_timestamp* a, const a_timestamp* b) { return timestamp_DAYS(a, b) / 7; }

long jdate_DAYS(jdate a, jdate b) {
    return static_cast<long>(jdate_date_component(b)) - static_cast<long>(jdate_date_component(a));
}

long long timestamp_MINUTES(const a_timestamp* a, const a_timestamp* b) {
    return static_cast<long long>(b->date) - static_cast<long long>(a->date);
}

long long timestamp_HOURS(const a_timestamp* a, const a_timestamp* b) {
    if (a->date < JDATE_MINUTE_FORM_MAX && b->date < JDATE_MINUTE_FORM_MAX) {
        return timestamp_MINUTES(a, b) / MINUTES_PER_HOUR;
    }
    return hour_count(b->date) - hour_count(a->date);
}

long long timestamp_SECONDS(const a_timestamp* a, const a_timestamp* b) {
    // Sub-minute parts are cut to milliseconds first: a at 59,999,999 and b one minute later at 0
    // give 60,000 - 59,999 = 1 ms, so 0 seconds.
    const long long milliseconds =
        timestamp_MINUTES(a, b) * 60000 + (static_cast<long long>(b->sub_minute / 1000) - a->sub_minute / 1000);
    return milliseconds / 1000;
}

// With day 0 a Tuesday, adding 2 makes Sundays fall on multiples of 7: days 0 to 4 are week 0, and
// day 5, the first Sunday, starts week 1.
long timestamp_WEEK(const a_timestamp* ts) { return (static_cast<long>(jdate_date_component(ts->date)) + 2) / 7; }
