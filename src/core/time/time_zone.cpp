// The time-zone adjustment with its cache, and the UTC offset of a local time.
#include "core/time/time_zone.h"

#include <ctime>

#include "platform/wall_clock.h"

namespace {

constexpr int CACHE_EMPTY = -99999;
// Any cached value below this means not computed yet.
constexpr int CACHE_FILLED_FROM = -88888;
constexpr long SECONDS_PER_DAY = 86400;

int tza_cache_value = CACHE_EMPTY;

int compute_adjustment() {
    refresh_time_zone();
    struct tm local = {};
    if (!break_down_local(wall_clock_seconds(), &local)) {
        return 0;
    }
    return static_cast<int>(local.tm_gmtoff);
}

// The weekday (0 = Sunday) of 1 January of year, by Gauss's rule.
int weekday_of_new_year(unsigned year) {
    const unsigned before = year % 400 + 399;  // the same 400-year cycle, never below 0
    return static_cast<int>((1 + 5 * (before % 4) + 4 * (before % 100) + 6 * (before % 400)) % 7);
}

// A year from 1970 on whose calendar is the same as year's.
unsigned year_with_same_calendar(unsigned year) {
    if (year >= 1970 && year <= 2038) {
        return year;
    }
    unsigned candidate = 1970;
    while (weekday_of_new_year(candidate) != weekday_of_new_year(year) || leapyear(candidate) != leapyear(year)) {
        ++candidate;
    }
    return candidate;
}

long seconds_of_day(const struct tm& t) { return t.tm_hour * 3600L + t.tm_min * 60L + t.tm_sec; }

}  // namespace

int GetCurrentTimeZoneAdjustment() {
    tza_cache_value = compute_adjustment();
    return tza_cache_value;
}

int RefreshCurrentTimeZoneAdjustmentCachedValue() { return GetCurrentTimeZoneAdjustment(); }

int GetCurrentTimeZoneAdjustmentCachedValue() {
    if (tza_cache_value >= CACHE_FILLED_FROM) {
        return tza_cache_value;
    }
    return GetCurrentTimeZoneAdjustment();
}

long UTCoffset(const datetime* local) {
    struct tm wanted = {};
    wanted.tm_sec = local->second;
    wanted.tm_min = local->minute;
    wanted.tm_hour = local->hour;
    wanted.tm_mday = local->day;
    wanted.tm_mon = local->month;
    wanted.tm_year = static_cast<int>(year_with_same_calendar(local->year)) - 1900;
    wanted.tm_isdst = -1;
    const time_t moment = make_local_time(&wanted);
    struct tm utc = {};
    if (!break_down_utc(moment, &utc)) {
        return 0;
    }
    const long local_seconds = seconds_of_day(wanted);
    const long utc_seconds = seconds_of_day(utc);
    const long day_order = (utc.tm_mday - wanted.tm_mday) +
                           ((utc.tm_year * 12L + utc.tm_mon) - (wanted.tm_year * 12L + wanted.tm_mon)) * 32;
    if (day_order > 0) {
        return local_seconds - (utc_seconds + SECONDS_PER_DAY);
    }
    if (day_order == 0) {
        return local_seconds - utc_seconds;
    }
    return local_seconds + (SECONDS_PER_DAY - utc_seconds);
}

void reset_time_zone_cache_for_testing() { tza_cache_value = CACHE_EMPTY; }
