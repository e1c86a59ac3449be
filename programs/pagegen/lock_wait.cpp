#include "lock_wait.h"

#include <ctime>

#include "core/posix/posixsyscalls.h"
#include "platform/hrtime.h"

namespace {

constexpr hrtime_t NANOSECONDS_PER_SECOND = 1000000000;

// The pause between two attempts, short beside a run of pagegen: 10 ms.
constexpr long PAUSE_BETWEEN_ATTEMPTS_NS = 10000000;

bool held_elsewhere(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EACCES; }

// Sleeps PAUSE_BETWEEN_ATTEMPTS_NS through the syscall seam, the rest again when a signal cuts it short.
void pause_between_attempts() {
    struct timespec left = {0, PAUSE_BETWEEN_ATTEMPTS_NS};
    while (posix_syscalls.nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

}  // namespace

int wait_for_lock(const std::function<int()>& try_lock) {
    const hrtime_t start = gethrtime();
    for (;;) {
        if (try_lock() == 0) return 0;
        if (!held_elsewhere(errno)) return -1;
        if (gethrtime() - start >= LOCK_WAIT_SECONDS * NANOSECONDS_PER_SECOND) {
            errno = LOCK_HELD_ELSEWHERE;
            return -1;
        }
        pause_between_attempts();
    }
}
