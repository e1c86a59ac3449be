// The change lock: an open-file-description lock on the byte past the
// whole-file lock range (see change_lock.h).
#include "core/posix/change_lock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#include "core/keep_errno.h"
#include "core/posix/posixio.h"
#include "core/posix/posixsyscalls.h"

namespace {

constexpr unsigned LONGEST_PAUSE_MS = 32;
constexpr unsigned PATIENCE_MS = 2000;

// fcntl(fd, command) on the change byte with a lock of type; retried while interrupted.
int change_lock_call(int fd, int command, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = FILE_LOCK_RANGE_END;
    lock.l_len = 1;
    return retry_interrupted([&] { return posix_syscalls.fcntl_lock(fd, command, &lock); });
}

// One attempt at the change lock. 0, or -1 with errno (EAGAIN when another holds it).
int try_change_lock(int fd, e_change_lock kind) {
    const int result = change_lock_call(fd, F_OFD_SETLK, kind == e_change_lock::EXCLUSIVE ? F_WRLCK : F_RDLCK);
    if (result == -1 && errno == EACCES) errno = EAGAIN;
    return result;
}

}  // namespace

bool ChangeLockPatience::pause() {
    if (waited_ms_ >= PATIENCE_MS) return false;
    _posix_pause_ms(next_ms_);
    waited_ms_ += next_ms_;
    next_ms_ = std::min(next_ms_ * 2, LONGEST_PAUSE_MS);
    return true;
}

ChangeLockHold::ChangeLockHold(int fd, e_change_lock kind) : fd_(-1) {
    ChangeLockPatience patience;
    while (try_change_lock(fd, kind) == -1) {
        if (errno != EAGAIN || kind == e_change_lock::SHARED) return;
        if (!patience.pause()) {
            errno = EAGAIN;
            return;
        }
    }
    fd_ = fd;
}

ChangeLockHold::~ChangeLockHold() {
    if (fd_ != -1) keeping_errno([&] { change_lock_call(fd_, F_OFD_SETLK, F_UNLCK); });
}
