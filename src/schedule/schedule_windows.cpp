// Minutes to the next window on every day, on working days, on a day of the
// month and on a named weekday.
#include "schedule/schedule_windows.h"

#include "core/time/jdate_parts.h"

namespace {

constexpr uint32_t MINUTES_PER_WEEK = 7 * MINUTES_PER_DAY;

// Names only the days the computations test.
enum a_weekday : uint32_t { SUNDAY = 0, MONDAY = 1, THURSDAY = 4, FRIDAY = 5, SATURDAY = 6 };

// Minutes to a window [start, end] that has not closed at position (end >= position).
void minutes_to_window(uint32_t position, uint32_t start, uint32_t end, unsigned long* to_start,
                       unsigned long* to_end) {
    *to_end = end - position;
    *to_start = start > position ? start - position : 0;
}

// A moment and a window in the 32 bits the computations use, the window
// across midnight shifted as transformCrossDaySchedule describes.
struct a_shifted_window {
    jdate now;
    uint32_t start;
    uint32_t end;
};

// A window across midnight, such as 1320 to 120, moves now back by 120 minutes and becomes 1200 to
// 1440. The window keeps its 240-minute length, so the minutes counted on the shifted clock are
// the real ones.
a_shifted_window shifted_window(unsigned long now, unsigned long start, unsigned long end) {
    a_shifted_window window = {static_cast<jdate>(now), static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
    if (window.end < window.start) {
        window.now = add_minutes_to_jdate(window.now, -static_cast<int64_t>(window.end));
        window.start -= window.end;
        window.end = MINUTES_PER_DAY;
    }
    return window;
}

// Whether month (0 = January; 12 is January of the next year) has day.
bool month_has_day(uint32_t year, uint32_t month, uint32_t day) {
    if (day > 31) {
        return false;
    }
    datetime dt = {};
    // Month 12 means January of the next year.
    dt.year = static_cast<uint16_t>(month >= 12 ? year + 1 : year);
    dt.month = static_cast<uint8_t>(month % 12);
    dt.day = static_cast<uint8_t>(day);
    return validDay(&dt) != 0;
}

}  // namespace

void transformCrossDaySchedule(unsigned long* now, unsigned long* start, unsigned long* end) {
    const a_shifted_window window = shifted_window(*now, *start, *end);
    *now = window.now;
    *start = window.start;
    *end = window.end;
}

void everydaySchedule(unsigned long now, unsigned long start, unsigned long end, unsigned long* to_start,
                      unsigned long* to_end) {
    const a_shifted_window window = shifted_window(now, start, end);
    const uint32_t minute = split_jdate(window.now).minute;
    // A window already closed today moves to tomorrow. At minute 1000, the window 540 to 720
    // becomes 1980 to 2160, giving to_start 980 and to_end 1160.
    const uint32_t days_ahead = window.end < minute ? 1 : 0;
    minutes_to_window(minute, window.start + days_ahead * MINUTES_PER_DAY, window.end + days_ahead * MINUTES_PER_DAY,
                      to_start, to_end);
}

void weekdaySchedule(unsigned long now, unsigned long start, unsigned long end, unsigned long* to_start,
                     unsigned long* to_end) {
    const a_shifted_window window = shifted_window(now, start, end);
    const a_day_and_minute parts = split_jdate(window.now);
    const uint32_t weekday = weekday_of_day(parts.day);
    uint32_t days_ahead = 0;
    // Weekend days move to Monday (1 or 2 days ahead). After Friday's window has closed, the next
    // one is 3 days ahead.
    if (weekday == SUNDAY) {
        days_ahead = 1;
    } else if (weekday == SATURDAY) {
        days_ahead = 2;
    } else if (window.end < parts.minute) {
        days_ahead = weekday == FRIDAY ? 3 : 1;
    }
    minutes_to_window(parts.minute, window.start + days_ahead * MINUTES_PER_DAY,
                      window.end + days_ahead * MINUTES_PER_DAY, to_start, to_end);
}

void singleWeekdaySchedule(unsigned long now, unsigned long weekday, unsigned long start, unsigned long end,
                           unsigned long* to_start, unsigned long* to_end) {
    const a_shifted_window window = shifted_window(now, start, end);
    const a_day_and_minute parts = split_jdate(window.now);
    // Minutes since Sunday 00:00 of the shifted moment.
    const uint32_t position = weekday_of_day(parts.day) * MINUTES_PER_DAY + parts.minute;
    const uint32_t day_start = static_cast<uint32_t>(weekday) * MINUTES_PER_DAY;
    uint32_t window_start = day_start + window.start;
    uint32_t window_end = day_start + window.end;
    // A window closed this week moves to next week. From Wednesday minute 600 (position 4920),
    // Monday's window 540 to 720 becomes 12060 to 12240, so it opens in 7140 minutes.
    if (window_end < position) {
        window_start += MINUTES_PER_WEEK;
        window_end += MINUTES_PER_WEEK;
    }
    minutes_to_window(position, window_start, window_end, to_start, to_end);
}

void dayOfMonthSchedule(unsigned long now_value, unsigned long day_value, unsigned long start_value,
                        unsigned long end_value, unsigned long* to_start, unsigned long* to_end) {
    const a_shifted_window window = shifted_window(now_value, start_value, end_value);
    const jdate now = window.now;
    const uint32_t day = static_cast<uint32_t>(day_value);
    const uint32_t start = window.start;
    const uint32_t end = window.end;
    const a_day_and_minute parts = split_jdate(now);
    datetime today;
    jdatetotime(now, &today);
    // When this month has the day, the window is tried here first, counting minutes from the
    // month's start.
    if (month_has_day(today.year, today.month, day)) {
        // Minutes since the start of the month, as signed counts so that a
        // moment without a date (day 0) stays in range.
        const int64_t position = (static_cast<int64_t>(today.day) - 1) * MINUTES_PER_DAY + parts.minute;
        const int64_t window_start = (static_cast<int64_t>(day) - 1) * MINUTES_PER_DAY + start;
        const int64_t window_end = (static_cast<int64_t>(day) - 1) * MINUTES_PER_DAY + end;
        if (window_end >= position) {
            *to_end = static_cast<uint32_t>(window_end - position);
            *to_start = window_start > position ? static_cast<uint32_t>(window_start - position) : 0;
            return;
        }
    }
    uint32_t target_month = today.month + 1u;
    // Skips a month that lacks the day. From January 31, after the window, February has no 31st,
    // so March is used. A month that never had the day leads straight to the next month.
    if (month_has_day(today.year, today.month, day) && !month_has_day(today.year, target_month, day)) {
        target_month += 1;
    }
    // Months 13 and 14 (1-based) of jday continue into the next year.
    const uint32_t target_day = jdate_date_component(jday(target_month + 1, day, today.year));
    const int64_t minutes_to_end =
        (static_cast<int64_t>(target_day) - parts.day) * MINUTES_PER_DAY + end - static_cast<int64_t>(parts.minute);
    *to_end = static_cast<uint32_t>(minutes_to_end);
    *to_start = static_cast<uint32_t>(minutes_to_end - (static_cast<int64_t>(end) - start));
}

int validDay(const datetime* dt) {
    // Every month has days 1 to 28, so they pass without a lookup; day 0 passes as well.
    if (dt->day < 29) {
        return 1;
    }
    const uint32_t length = days_in_month(dt->year, dt->month);
    return dt->day <= length ? 1 : 0;
}

uint32_t lastDayOfMonth(jdate j) {
    datetime dt;
    jdatetotime(j, &dt);
    // The month's length is its last day, such as 30 for April.
    return days_in_month(dt.year, dt.month);
}
