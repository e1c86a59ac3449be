/*
 * Provides the time fixtures. ScopedTimeZone sets TZ through an EnvGuard and re-reads the zone.
 * FakeClocks points the wall-clock and monotonic sources at two file-level values that its setters
 * change. Both guards undo their work in their destructors.
 */
#include "time_test_support.h"

#include <chrono>

#include "core/time/current_time.h"
#include "platform/hrtime.h"
#include "platform/wall_clock.h"

namespace {

// These values are shared by every FakeClocks, and its constructor zeroes them, so each guard
// starts from 0.
int64_t fake_wall_microseconds = 0;
int64_t fake_monotonic_nanoseconds = 0;

int64_t fake_wall_clock() { return fake_wall_microseconds; }
hrtime_t fake_monotonic_timer() { return fake_monotonic_nanoseconds; }

}  // namespace

ScopedTimeZone::ScopedTimeZone(const std::string& rule) : env_(std::make_unique<EnvGuard>()) {
    env_->set("TZ", rule);
    refresh_time_zone();
}

// env_ is reset first so the previous TZ is back in the environment before the zone is re-read.
ScopedTimeZone::~ScopedTimeZone() {
    env_.reset();
    refresh_time_zone();
}

FakeClocks::FakeClocks() {
    fake_wall_microseconds = 0;
    fake_monotonic_nanoseconds = 0;
    set_wall_clock_source_for_testing(&fake_wall_clock);
    set_hrtime_source_for_testing(&fake_monotonic_timer);
    // The base is reset after the sources change, so a base taken from the real clocks is not
    // kept.
    reset_timenow_base_for_testing();
}

FakeClocks::~FakeClocks() {
    set_wall_clock_source_for_testing(nullptr);
    set_hrtime_source_for_testing(nullptr);
    reset_timenow_base_for_testing();
}

void FakeClocks::set_wall_microseconds(int64_t microseconds) { fake_wall_microseconds = microseconds; }

void FakeClocks::set_monotonic_nanoseconds(int64_t nanoseconds) { fake_monotonic_nanoseconds = nanoseconds; }

// For example, 2024-02-29 20:00:00 gives 1709236800 seconds, times 1,000,000.
int64_t utc_microseconds(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
    using namespace std::chrono;
    sys_seconds moment =
        sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
    return duration_cast<microseconds>(moment.time_since_epoch()).count();
}

// date is the jday value plus the minutes of the day, so 13:07 adds 787.
a_timestamp at(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, uint32_t sub_minute) {
    return {jday(month, day, year) + hour * 60 + minute, sub_minute};
}
