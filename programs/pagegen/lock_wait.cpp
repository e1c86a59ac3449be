/*
 * Retries a lock attempt every 10 ms while errno says the lock is held elsewhere, until
 * LOCK_WAIT_SECONDS pass, then fails with LOCK_HELD_ELSEWHERE; any other error fails at once.
 */
#include "lock_wait.h"

#include "core/posix/posixio.h"
#include "platform/hrtime.h"

namespace {

constexpr hrtime_t NANOSECONDS_PER_SECOND = 1000000000;

// The pause between two attempts, short beside a run of pagegen.
constexpr unsigned PAUSE_BETWEEN_ATTEMPTS_MS = 10;

bool held_elsewhere(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EACCES; }

}  // namespace

int wait_for_lock(const std::function<int()>& try_lock) {
    const hrtime_t start = gethrtime();
    for (;;) {
        if (try_lock() == 0) return 0;
        if (!held_elsewhere(errno)) return -1;
        // Time is counted in nanoseconds from the first attempt, so both the attempts and the
        // pauses use up the bound.
        if (gethrtime() - start >= LOCK_WAIT_SECONDS * NANOSECONDS_PER_SECOND) {
            errno = LOCK_HELD_ELSEWHERE;
            return -1;
        }
        _posix_pause_ms(PAUSE_BETWEEN_ATTEMPTS_MS);
    }
}
