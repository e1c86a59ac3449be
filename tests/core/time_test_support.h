// Fixtures for the date and time tests: a process time zone set from a POSIX
// TZ rule for the life of a guard, and fake wall and monotonic clocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/time/calendar.h"
#include "support/env_guard.h"

// Sets TZ to a POSIX rule (e.g. "EST5EDT,M3.2.0,M11.1.0") and re-reads it; the
// previous environment and zone come back when the guard ends.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& rule);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::unique_ptr<EnvGuard> env_;
};

// Replaces the wall clock and the monotonic timer with values the test sets,
// and forgets the time base of the current time, for the life of the guard.
class FakeClocks {
public:
    FakeClocks();
    ~FakeClocks();
    FakeClocks(const FakeClocks&) = delete;
    FakeClocks& operator=(const FakeClocks&) = delete;

    // The wall clock's answer, in microseconds since 1970-01-01 UTC.
    void set_wall_microseconds(int64_t microseconds);
    // The monotonic timer's answer, in nanoseconds.
    void set_monotonic_nanoseconds(int64_t nanoseconds);
};

// Microseconds since 1970-01-01 UTC of a UTC date and time, by std::chrono.
int64_t utc_microseconds(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second);

// The timestamp of a date (month and day from 1) and a time of day; sub_minute
// is the part below the minute as the timestamp keeps it.
a_timestamp at(unsigned year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0,
               uint32_t sub_minute = 0);
