// Broken-down times of now and of a file.
#include "core/time/system_time.h"

#include <cstring>

#include "core/posix/posixio.h"
#include "platform/wall_clock.h"

namespace {

// Converts to time_t, then breaks it down as UTC or local time, reporting whether that succeeded.
bool break_down(int64_t seconds, bool utc, struct tm* out) {
    const time_t t = static_cast<time_t>(seconds);
    return utc ? break_down_utc(t, out) : break_down_local(t, out);
}

}  // namespace

struct tm* FindCurrentTime(struct tm* out, int selector) {
    // Checked before the clock is read, so a bad selector leaves *out untouched.
    if (selector != 0 && selector != 1) {
        return nullptr;
    }
    return break_down(wall_clock_seconds(), selector == 1, out) ? out : nullptr;
}

int FindFileInfo(const char* path, a_posix_statbuf* st, struct tm* changed, struct tm* modified, struct tm* accessed,
                 int utc) {
    // Zeroed first, so every early return leaves zeroed records.
    std::memset(st, 0, sizeof *st);
    std::memset(changed, 0, sizeof *changed);
    std::memset(modified, 0, sizeof *modified);
    std::memset(accessed, 0, sizeof *accessed);
    if (_posix_stat(path, st) != 0) {
        return 0;
    }
    const bool in_utc = utc != 0;
    // The && chain stops at the first failed conversion, so the records after it stay zeroed.
    const bool all_converted = break_down(st->change_time, in_utc, changed) &&
                               break_down(st->modification_time, in_utc, modified) &&
                               break_down(st->access_time, in_utc, accessed);
    return all_converted ? 1 : 0;
}
