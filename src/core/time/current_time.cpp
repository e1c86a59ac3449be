// The current local time over the monotonic timer and a wall-clock base.
#include "core/time/current_time.h"

#include <ctime>

#include "platform/hrtime.h"
#include "platform/time_units.h"
#include "platform/wall_clock.h"

namespace {

constexpr int NO_BASE = -1;

// The daylight-saving flag in force when the base was taken; NO_BASE before
// the first call.
int base_is_dst = NO_BASE;
// The monotonic timer and the wall clock at the base, in microseconds.
int64_t base_hr_time = 0;
int64_t base_time_of_day = 0;

}  // namespace

// Each pass either takes a new base from both clocks or extrapolates now as the base wall time
// plus the monotonic time elapsed since then; gethrtime() / 1000 puts the timer on the base's
// microsecond scale. A pass whose daylight-saving flag differs from the base's forgets the base
// and loops. The next pass retakes the base and sets the flag from it, so the loop ends after at
// most two passes.
void timenow(datetime* dt) {
    struct tm local = {};
    int64_t now;
    for (;;) {
        if (base_is_dst < 0) {
            base_hr_time = gethrtime() / 1000;
            base_time_of_day = wall_clock_microseconds();
            now = base_time_of_day;
        } else {
            now = base_time_of_day - base_hr_time + gethrtime() / 1000;
        }
        int64_t seconds = now / MICROSECONDS_PER_SECOND;
        // Floors toward minus infinity so the fraction stays in 0 .. 999999: now = -1,500,000
        // gives seconds -2 and fraction 500,000.
        if (now % MICROSECONDS_PER_SECOND < 0) {
            --seconds;
        }
        if (!break_down_local(static_cast<time_t>(seconds), &local)) {
            // A failed conversion leaves every field zero, the daylight-saving flag included.
            local = {};
        }
        if (base_is_dst == NO_BASE) {
            base_is_dst = local.tm_isdst;
        }
        if (local.tm_isdst == base_is_dst) {
            dt->fraction = static_cast<int32_t>(now - seconds * MICROSECONDS_PER_SECOND);
            break;
        }
        base_is_dst = NO_BASE;
    }
    dt->year = static_cast<uint16_t>(local.tm_year + 1900);
    // Month, weekday and day of year stay zero-based, as struct tm gives them.
    dt->month = static_cast<uint8_t>(local.tm_mon);
    dt->weekday = static_cast<uint8_t>(local.tm_wday);
    dt->day_of_year = static_cast<uint16_t>(local.tm_yday);
    dt->day = static_cast<uint8_t>(local.tm_mday);
    dt->hour = static_cast<uint8_t>(local.tm_hour);
    dt->minute = static_cast<uint8_t>(local.tm_min);
    dt->second = static_cast<uint8_t>(local.tm_sec);
}

jdate jnow() {
    datetime now;
    timenow(&now);
    return timetojdate(&now);
}

jdate jtoday() {
    datetime today;
    timetoday(&today);
    return timetojdate(&today);
}

void timetoday(datetime* dt) {
    timenow(dt);
    dt->hour = 0;
    dt->minute = 0;
    dt->second = 0;
    dt->fraction = 0;
}

void reset_timenow_base_for_testing() {
    base_is_dst = NO_BASE;
    base_hr_time = 0;
    base_time_of_day = 0;
}
