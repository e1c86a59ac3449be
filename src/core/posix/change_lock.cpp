// The change lock and the rewrite lock: open-file-description locks on the
// two bytes past the whole-file lock range (see change_lock.h).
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

// fcntl(fd, F_OFD_SETLK) on the byte at offset with a lock of type (F_UNLCK
// lets go); retried while interrupted. 0, or -1 with errno (EAGAIN when
// another open file holds a lock that conflicts).
int byte_lock_call(int fd, int64_t offset, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    const int result = retry_interrupted([&] { return posix_syscalls.fcntl_lock(fd, F_OFD_SETLK, &lock); });
    if (result == -1 && errno == EACCES) errno = EAGAIN;
    return result;
}

// Takes the byte lock of type at offset, attempts paced by ChangeLockPatience
// while another holds it when patient is set (else one attempt). 0, or -1
// with errno (EAGAIN once the bound is used up).
int take_byte_lock(int fd, int64_t offset, short type, bool patient) {
    ChangeLockPatience patience;
    while (byte_lock_call(fd, offset, type) == -1) {
        if (errno != EAGAIN || !patient) return -1;
        if (!patience.pause()) {
            errno = EAGAIN;
            return -1;
        }
    }
    return 0;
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
    const bool exclusive = kind == e_change_lock::EXCLUSIVE;
    if (take_byte_lock(fd, FILE_LOCK_RANGE_END, exclusive ? F_WRLCK : F_RDLCK, exclusive) == 0) fd_ = fd;
}

ChangeLockHold::~ChangeLockHold() {
    if (fd_ != -1) keeping_errno([&] { byte_lock_call(fd_, FILE_LOCK_RANGE_END, F_UNLCK); });
}

RewriteTurn::RewriteTurn(int fd) : file_mutex_(fd), fd_(-1) {
    if (file_mutex_.held() && take_byte_lock(fd, REWRITE_LOCK_AT, F_WRLCK, true) == 0) fd_ = fd;
}

RewriteTurn::~RewriteTurn() {
    if (fd_ != -1) keeping_errno([&] { byte_lock_call(fd_, REWRITE_LOCK_AT, F_UNLCK); });
}
