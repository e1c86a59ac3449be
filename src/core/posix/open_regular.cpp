/*
 * Opens a name for reading or writing only after it has been held with O_PATH and its status
 * checked. _posix_open_regular_at first tries an exclusive create when O_CREAT is set. Otherwise
 * it holds the name, checks its fstat with _posix_regular_file_error, and passes the held
 * descriptor to _posix_open_held. That function reopens the file through /proc/self/fd and
 * compares device and inode. The held descriptor is closed on every path after it was taken.
 */
#include "core/posix/open_regular.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/keep_errno.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"

namespace {

// The flags of an open that ask about the name rather than the file.
constexpr int NAME_FLAGS = O_CREAT | O_EXCL | O_TRUNC;

// "/proc/self/fd/" and the digits of any descriptor, with the NUL.
constexpr unsigned HELD_PATH_SIZE = 32;

// Holds name in dir_fd (O_PATH), the file a symbolic link there leads to when follow is set.
int hold(int dir_fd, const char* name, bool follow) {
    return _posix_openat(dir_fd, name, O_PATH | (follow ? 0 : O_NOFOLLOW), 0);
}

// Closes fd and answers -1 with errno error.
int close_failing(int fd, int error) {
    _posix_close(fd);
    errno = error;
    return -1;
}

}  // namespace

int _posix_hold_at(int dir_fd, const char* name) { return hold(dir_fd, name, false); }

int _posix_open_held(int held_fd, int flags) {
    // These flags act on a name, but the path opened here is a /proc link to the held file, so
    // they are refused before anything is opened.
    if ((flags & NAME_FLAGS) != 0) {
        errno = EINVAL;
        return -1;
    }
    a_posix_statbuf held;
    if (_posix_fstat(held_fd, &held) != 0) return -1;
    char path[HELD_PATH_SIZE];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", held_fd);
    // O_NOFOLLOW is dropped because the /proc entry is itself a link that must be followed to
    // reach the held file.
    int fd = _posix_openat(AT_FDCWD, path, flags & ~O_NOFOLLOW, 0);
    if (fd == -1) {
        // An ENOENT from the /proc path is reported as EOPNOTSUPP, so that /proc being unusable is
        // not mistaken for a missing name.
        if (errno == ENOENT) errno = EOPNOTSUPP;
        return -1;
    }
    a_posix_statbuf opened;
    if (_posix_fstat(fd, &opened) != 0) return close_failing(fd, errno);
    // The /proc link can lead to a file other than the held one, so device and inode must match.
    if (opened.device != held.device || opened.inode != held.inode) return close_failing(fd, EOPNOTSUPP);
    return fd;
}

int _posix_regular_file_error(const a_posix_statbuf& st, const a_posix_file_checks& checks) {
    // This test comes first because a symbolic link held with O_NOFOLLOW has its own mode,
    // S_IFLNK.
    if (S_ISLNK(st.mode)) return ELOOP;
    if (!S_ISREG(st.mode)) return S_ISDIR(st.mode) ? EISDIR : EINVAL;
    if (checks.one_name && st.link_count > 1) return EMLINK;
    if (checks.owner != POSIX_ANY_OWNER && st.owner != checks.owner) return EPERM;
    return 0;
}

int _posix_open_regular_at(int dir_fd, const char* name, int flags, int mode, const a_posix_file_checks& checks) {
    if ((flags & O_TRUNC) != 0) {
        errno = EINVAL;
        return -1;
    }
    if ((flags & O_CREAT) != 0) {
        // Returns here on success, on any error but EEXIST, or when the caller's O_EXCL makes an
        // existing name a failure.
        int made = _posix_openat(dir_fd, name, flags | O_EXCL | O_NOFOLLOW, mode);
        if (made != -1 || errno != EEXIST || (flags & O_EXCL) != 0) return made;
    }
    // With O_CREAT, a symbolic link standing at the name is held as itself, so the checks then
    // refuse it with ELOOP.
    int held = hold(dir_fd, name, (flags & (O_NOFOLLOW | O_CREAT)) == 0);
    if (held == -1) return -1;
    a_posix_statbuf status;
    int error = _posix_fstat(held, &status) != 0 ? errno : _posix_regular_file_error(status, checks);
    if (error != 0) return close_failing(held, error);
    // O_CREAT is cleared because _posix_open_held refuses it with EINVAL.
    int fd = _posix_open_held(held, flags & ~O_CREAT);
    keeping_errno([&] { _posix_close(held); });
    return fd;
}

int _posix_open_regular(const char* path, int flags) { return _posix_open_regular_at(AT_FDCWD, path, flags, 0); }
