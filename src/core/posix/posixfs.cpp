// The directory and file-system wrappers, all through posix_syscalls.
#include "core/posix/posixfs.h"

#include <cerrno>
#include <fcntl.h>

#include "core/keep_errno.h"
#include "core/posix/posixio.h"
#include "core/posix/posixlocks.h"
#include "core/posix/posixsyscalls.h"

namespace {

// Syncs the folder open read-only on fd and closes it; -1 (errno kept) passes through.
int sync_and_close_folder(int fd) {
    // A failed open passes through, so the caller sees the open's errno.
    if (fd == -1) return -1;
    const int synced = _posix_fsync(fd);
    // The close may not change errno, so a failed fsync reports its own error.
    keeping_errno([&] { _posix_close(fd); });
    return synced;
}

}  // namespace

// O_DIRECTORY makes a path that is not a folder fail with ENOTDIR instead of syncing a file.
int _posix_sync_folder(const char* path) { return sync_and_close_folder(_posix_open(path, O_RDONLY | O_DIRECTORY, 0)); }

int _posix_sync_folder_at(int dir_fd, const char* path) {
    return sync_and_close_folder(_posix_openat(dir_fd, path, O_RDONLY | O_DIRECTORY, 0));
}

int _posix_rmdir(const char* path) {
    return retry_interrupted([&] { return posix_syscalls.rmdir(path); });
}

int _posix_openat(int dir_fd, const char* path, int flags, int mode) {
    // A descriptor from process_lock_reuse is returned as is; -1 means none was waiting, and only
    // then is the openat made.
    const int reused = process_lock_reuse(dir_fd, path, flags);
    if (reused != -1) return reused;
    return retry_interrupted(
        [&] { return posix_syscalls.openat(dir_fd, path, flags | O_CLOEXEC, static_cast<mode_t>(mode)); });
}

int _posix_fstatat(int dir_fd, const char* path, a_posix_statbuf* st, int flags) {
    struct stat record;
    // The system's record is copied into *st only on success, so *st keeps its old contents on
    // failure.
    if (retry_interrupted([&] { return posix_syscalls.fstatat(dir_fd, path, &record, flags); }) == -1) {
        return -1;
    }
    fill_posix_statbuf(record, st);
    return 0;
}

bool _posix_birth_time(int fd, a_posix_birth_time* birth) {
    struct statx record;
    // An empty path with AT_EMPTY_PATH asks statx about fd itself.
    if (retry_interrupted([&] { return posix_syscalls.statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &record); }) == -1)
        return false;
    // statx clears STATX_BTIME in the mask when the file system records no birth time, even though
    // the call succeeded.
    if ((record.stx_mask & STATX_BTIME) == 0) {
        errno = ENODATA;
        return false;
    }
    *birth = {record.stx_btime.tv_sec, record.stx_btime.tv_nsec};
    return true;
}

int _posix_unlinkat(int dir_fd, const char* path, int flags) {
    return retry_interrupted([&] { return posix_syscalls.unlinkat(dir_fd, path, flags); });
}

int _posix_faccessat(int dir_fd, const char* path, int mode, int flags) {
    return retry_interrupted([&] { return posix_syscalls.faccessat(dir_fd, path, mode, flags); });
}

int _posix_mkdirat(int dir_fd, const char* path, int mode) {
    return retry_interrupted([&] { return posix_syscalls.mkdirat(dir_fd, path, static_cast<mode_t>(mode)); });
}

int _posix_renameat(int from_dir_fd, const char* from, int to_dir_fd, const char* to) {
    return retry_interrupted([&] { return posix_syscalls.renameat(from_dir_fd, from, to_dir_fd, to); });
}

int _posix_readlinkat(int dir_fd, const char* path, char* buf, unsigned size) {
    // A size of 0 leaves no room for the NUL.
    if (size == 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const ssize_t length = retry_interrupted([&] { return posix_syscalls.readlinkat(dir_fd, path, buf, size); });
    if (length == -1) return -1;
    // readlinkat silently cuts the target to size bytes, so a length of size or more may be cut
    // short and leaves no room for the NUL. For example, size 8 and an 8-byte target give length
    // 8, which is refused.
    if (static_cast<size_t>(length) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    buf[length] = '\0';
    return static_cast<int>(length);
}

int _posix_flock(int fd, int operation) {
    return retry_interrupted([&] { return posix_syscalls.flock(fd, operation); });
}

FILE* _posix_fdopen(int fd, const char* mode) {
    // These calls are not retried; errno is cleared first so that any errno seen afterwards comes
    // from the call itself.
    errno = 0;
    return posix_syscalls.fdopen(fd, mode);
}

DIR* _posix_fdopendir(int fd) {
    errno = 0;
    return posix_syscalls.fdopendir(fd);
}

struct dirent* _posix_readdir(DIR* dir) {
    // errno is cleared so that a NULL with errno 0 can be told apart as the end of the directory.
    errno = 0;
    return posix_syscalls.readdir(dir);
}

int _posix_closedir(DIR* dir) {
    errno = 0;
    return posix_syscalls.closedir(dir);
}

int _posix_statvfs(const char* path, struct statvfs* st) {
    return retry_interrupted([&] { return posix_syscalls.statvfs(path, st); });
}

// getpagesize returns an int; the page size is positive, so the cast keeps its value.
unsigned _posix_getpagesize() { return static_cast<unsigned>(posix_syscalls.getpagesize()); }
