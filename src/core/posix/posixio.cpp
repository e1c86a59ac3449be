// The _posix_* wrappers: retries, close-on-exec, whole-buffer transfers,
// share-mode locks and the memory-mapping pair, all through posix_syscalls.
#include "core/posix/posixio.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixlocks.h"
#include "core/posix/posixsyscalls.h"

namespace {

// Moves n bytes with transfer(done, remaining), which returns what one call
// moved. Stops at a call that moves nothing; retries EINTR. Returns the total,
// or -1 when a call fails.
template <typename Transfer>
int move_whole_count(unsigned n, Transfer transfer) {
    if (n == 0) {
        return 0;
    }
    if (n > INT_MAX) {
        errno = EINVAL;
        return -1;
    }
    unsigned done = 0;
    while (done < n) {
        ssize_t moved = transfer(done, n - done);
        if (moved == 0) {
            break;
        }
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        done += static_cast<unsigned>(moved);
    }
    return static_cast<int>(done);
}

// Copies an fopen mode into out (FOPEN_MODE_SIZE bytes) with 'e' (open with
// O_CLOEXEC) right after its first letter, where the C library reads the
// flags. Returns false when the mode is empty or does not fit.
bool with_close_on_exec(const char* mode, char* out) {
    const size_t length = std::strlen(mode);
    if (length == 0 || length + 2 > FOPEN_MODE_SIZE) {
        return false;
    }
    out[0] = mode[0];
    out[1] = 'e';
    std::memcpy(out + 2, mode + 1, length);
    return true;
}

// Takes the share-mode record lock over the whole file (see _posix_sopen).
// Returns 0, or -1 with errno (EAGAIN for a conflicting lock).
int take_share_lock(int fd, int flags, int share) {
    struct flock lock = {};
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = FILE_LOCK_RANGE_END;
    int command = F_SETLK;
    if ((flags & O_ACCMODE) != O_RDONLY) {
        lock.l_type = F_WRLCK;
    } else {
        if (share == POSIX_SHARE_NO_LOCK) {
            return 0;
        }
        lock.l_type = F_RDLCK;
        if (share == POSIX_SHARE_TEST_ONLY) {
            command = F_GETLK;
        }
    }
    const auto set_lock = [&] {
        return retry_interrupted([&] { return posix_syscalls.fcntl_lock(fd, command, &lock); });
    };
    const int result = command == F_GETLK ? set_lock() : take_process_lock(fd, lock.l_type == F_WRLCK, false, set_lock);
    if (result == -1) {
        if (errno == EACCES) {
            errno = EAGAIN;
        }
        return -1;
    }
    if (command == F_GETLK && lock.l_type != F_UNLCK) {
        errno = EAGAIN;
        return -1;
    }
    return 0;
}

// Empties the open file when it is a regular one, as O_TRUNC would have, but
// only in its turn to change the file and under the change lock (see
// change_lock.h). Returns 0, or -1 with errno (EAGAIN when another change or
// readers kept their lock).
int truncate_if_regular(int fd) {
    struct stat status;
    if (retry_interrupted([&] { return posix_syscalls.fstat(fd, &status); }) == -1) {
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        return 0;
    }
    const RewriteTurn turn(fd);
    if (!turn.held()) return -1;
    const ChangeLockHold changing(fd, e_change_lock::EXCLUSIVE);
    if (!changing.held()) return -1;
    return _posix_ftruncate(fd, 0);
}

// The bytes lockf covers from position for a size other than 0: size bytes
// from there, or the -size bytes before it. An end past the largest offset
// is held there (the system refuses such a lock).
a_lock_range lockf_range(int64_t position, int64_t size) {
    if (size < 0) return {position + size, position};
    return {position, size > INT64_MAX - position ? INT64_MAX : position + size};
}

}  // namespace

int _posix_access(const char* path, int mode) {
    return retry_interrupted([&] { return posix_syscalls.access(path, mode); });
}

int _posix_chmod(const char* path, mode_t mode) {
    return retry_interrupted([&] { return posix_syscalls.chmod(path, mode); });
}

int _posix_fchmod(int fd, mode_t mode) {
    return retry_interrupted([&] { return posix_syscalls.fchmod(fd, mode); });
}

int _posix_fchown(int fd, uid_t owner, gid_t group) {
    return retry_interrupted([&] { return posix_syscalls.fchown(fd, owner, group); });
}

int _posix_chdir(const char* path) {
    return retry_interrupted([&] { return posix_syscalls.chdir(path); });
}

int _posix_close(int fd) { return process_lock_close(fd); }

int _posix_creat(const char* path, mode_t mode) {
    return retry_interrupted([&] { return posix_syscalls.creat(path, mode); });
}

int _posix_fdatasync(int fd) {
    return retry_interrupted([&] { return posix_syscalls.fdatasync(fd); });
}

int _posix_fallocate(int fd, int64_t offset, int64_t length) {
    return retry_interrupted([&] { return posix_syscalls.fallocate(fd, offset, length); });
}

int _posix_fsync(int fd) {
    errno = 0;
    return posix_syscalls.fsync(fd);
}

mode_t _posix_umask(mode_t mask) { return posix_syscalls.umask(mask); }

int _posix_mkdir(const char* path, mode_t mode) {
    return retry_interrupted([&] { return posix_syscalls.mkdir(path, mode); });
}

int _posix_rename(const char* from, const char* to) {
    return retry_interrupted([&] { return posix_syscalls.rename(from, to); });
}

int _posix_unlink(const char* path) {
    return retry_interrupted([&] { return posix_syscalls.unlink(path); });
}

int _posix_utime(const char* path, const struct utimbuf* times) {
    return retry_interrupted([&] { return posix_syscalls.utime(path, times); });
}

int _posix_ftruncate(int fd, int64_t length) {
    return retry_interrupted([&] { return dynio64_ftruncate(fd, length); });
}

int _posix_truncate(const char* path, int64_t length) {
    return retry_interrupted([&] { return dynio64_truncate(path, length); });
}

int _posix_lockf(int fd, int function, int64_t size) {
    const bool locks = function == F_LOCK || function == F_TLOCK;
    int64_t position = 0;
    if (size == 0 || locks) {
        position = _posix_tell(fd);
        if (position == -1) return -1;
    }
    if (size == 0) {
        if (position >= FILE_LOCK_RANGE_END) {
            errno = EINVAL;
            return -1;
        }
        size = FILE_LOCK_RANGE_END - position;
    }
    const auto call = [&] { return retry_interrupted([&] { return dynio64_lockf(fd, function, size); }); };
    if (!locks) return call();
    return take_process_lock(fd, true, function == F_LOCK, call, lockf_range(position, size));
}

int64_t _posix_lseek(int fd, int64_t offset, int whence) {
    return retry_interrupted([&] { return dynio64_lseek(fd, offset, whence); });
}

int64_t _posix_tell(int fd) { return _posix_lseek(fd, 0, SEEK_CUR); }

int _posix_pread(int fd, void* buf, unsigned n, int64_t offset) {
    return retry_interrupted([&] { return dynio64_pread(fd, buf, n, offset); });
}

int _posix_pwrite(int fd, const void* buf, unsigned n, int64_t offset) {
    return retry_interrupted([&] { return dynio64_pwrite(fd, buf, n, offset); });
}

int _posix_stat(const char* path, a_posix_statbuf* st) {
    return retry_interrupted([&] { return dynio64_stat(path, st); });
}

int _posix_lstat(const char* path, a_posix_statbuf* st) {
    return retry_interrupted([&] { return dynio64_lstat(path, st); });
}

int _posix_fstat(int fd, a_posix_statbuf* st) {
    return retry_interrupted([&] { return dynio64_fstat(fd, st); });
}

int _posix_fclose(FILE* stream) {
    errno = 0;
    return posix_syscalls.fclose(stream);
}

char* _posix_fgets(char* buf, int n, FILE* stream) {
    return retry_interrupted([&] { return posix_syscalls.fgets(buf, n, stream); });
}

int _posix_fputs(const char* text, FILE* stream) {
    return retry_interrupted([&] { return posix_syscalls.fputs(text, stream); });
}

int _posix_fflush(FILE* stream) {
    return retry_interrupted([&] { return posix_syscalls.fflush(stream); });
}

int _posix_os_handle(int fd) { return fd; }

int _posix_open(const char* path, int flags, int mode) {
    const int reused = process_lock_reuse(AT_FDCWD, path, flags);
    if (reused != -1) return reused;
    return retry_interrupted([&] { return dynio64_open(path, flags | O_CLOEXEC, mode); });
}

FILE* _posix_fopen(const char* path, const char* mode) {
    char close_on_exec_mode[FOPEN_MODE_SIZE];
    if (!with_close_on_exec(mode, close_on_exec_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    return retry_interrupted([&] { return dynio64_fopen(path, close_on_exec_mode); });
}

int _posix_read(int fd, void* buf, unsigned n) {
    auto* bytes = static_cast<char*>(buf);
    return move_whole_count(
        n, [&](unsigned done, unsigned remaining) { return posix_syscalls.read(fd, bytes + done, remaining); });
}

int _posix_write(int fd, const void* buf, unsigned n) {
    const auto* bytes = static_cast<const char*>(buf);
    return move_whole_count(
        n, [&](unsigned done, unsigned remaining) { return posix_syscalls.write(fd, bytes + done, remaining); });
}

namespace {

// True when a whole-count call moved all n bytes; a short count sets EIO.
bool moved_all(int moved, unsigned n) {
    if (moved >= 0 && static_cast<unsigned>(moved) != n) errno = EIO;
    return moved >= 0 && static_cast<unsigned>(moved) == n;
}

}  // namespace

bool _posix_read_all(int fd, void* buf, unsigned n) { return moved_all(_posix_read(fd, buf, n), n); }

bool _posix_write_all(int fd, const void* buf, unsigned n) { return moved_all(_posix_write(fd, buf, n), n); }

int32_t _posix_filelength(int fd) {
    int64_t position = _posix_lseek(fd, 0, SEEK_CUR);
    if (position == -1) {
        return -1;
    }
    auto restore_position = [&] { return _posix_lseek(fd, position, SEEK_SET); };
    const int64_t end = _posix_lseek(fd, 0, SEEK_END);
    if (end == -1) {
        keeping_errno(restore_position);
        return -1;
    }
    if (restore_position() == -1) {
        return -1;
    }
    if (end > INT32_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return static_cast<int32_t>(end);
}

int _posix_sopen(const char* path, int flags, int share, int mode) {
    return _posix_sopenat(AT_FDCWD, path, flags, share, mode);
}

int _posix_sopenat(int dir_fd, const char* path, int flags, int share, int mode) {
    // O_TRUNC waits until the lock is held, so a file another process holds
    // locked is never emptied, then for the turn to change the file
    // (truncate_if_regular). A read-only open never truncates.
    const int open_flags = flags & ~O_TRUNC;
    int fd = dir_fd == AT_FDCWD ? _posix_open(path, open_flags, mode) : _posix_openat(dir_fd, path, open_flags, mode);
    if (fd == -1 || _posix_sopen_descriptor(fd, flags, share) != 0) {
        return -1;
    }
    return fd;
}

int _posix_sopen_descriptor(int fd, int flags, int share) {
    const bool truncate = (flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY;
    if (take_share_lock(fd, flags, share) == 0 && (!truncate || truncate_if_regular(fd) == 0)) {
        return 0;
    }
    keeping_errno([&] { process_lock_close(fd); });
    return -1;
}

void _posix_sleep(unsigned seconds) {
    while (seconds > 0) {
        seconds = posix_syscalls.sleep(seconds);
    }
}

void _posix_pause_ms(unsigned milliseconds) {
    struct timespec left = {0, static_cast<long>(milliseconds) * 1000000L};
    while (posix_syscalls.nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

void* unix_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    void* mapped = posix_syscalls.mmap(addr, length, prot, flags, fd, offset);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

int unix_munmap(void* addr, size_t length) { return posix_syscalls.munmap(addr, length); }
