// Directory trees and file-system facts through the seam of posixsyscalls.h:
// removing directories, names taken relative to an open directory (so a walk
// never follows a symbolic link it did not mean to), reading directories, the
// file system's block counts and the page size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <sys/statvfs.h>

#include "core/posix/posixstatbuf.h"

// Syncs the folder at path (opens it read-only and fsyncs it), so that entries
// just made, renamed or removed in it survive a crash. Returns 0, or -1 with errno.
int _posix_sync_folder(const char* path);

// As _posix_sync_folder, for the folder at path relative to dir_fd (which may
// be opened with O_PATH; "." is dir_fd's folder itself).
int _posix_sync_folder_at(int dir_fd, const char* path);

// rmdir(path), retried while interrupted. Returns 0, or -1 with errno.
int _posix_rmdir(const char* path);

// openat(dir_fd, path, flags | O_CLOEXEC, mode), retried while interrupted.
// A descriptor whose close was put off is handed out instead as _posix_open
// does (process_lock_reuse). Returns the descriptor, or -1 with errno.
int _posix_openat(int dir_fd, const char* path, int flags, int mode);

// Fills *st with the status of path relative to dir_fd (of a symbolic link
// itself when flags holds AT_SYMLINK_NOFOLLOW), retried while interrupted.
// Returns 0, or -1 with errno; *st is written only on success.
int _posix_fstatat(int dir_fd, const char* path, a_posix_statbuf* st, int flags);

// When a file was made, as the file system records it (statx's birth time).
struct a_posix_birth_time {
    int64_t seconds;
    uint32_t nanoseconds;

    bool operator==(const a_posix_birth_time&) const = default;
};

// The birth time of the file open on fd into *birth, retried while
// interrupted. False with errno when the file system keeps none (ENODATA) or
// the call fails (ENOSYS on a kernel without statx); *birth is then left.
bool _posix_birth_time(int fd, a_posix_birth_time* birth);

// unlinkat(dir_fd, path, flags) (AT_REMOVEDIR removes a directory), retried
// while interrupted. Returns 0, or -1 with errno.
int _posix_unlinkat(int dir_fd, const char* path, int flags);

// faccessat(dir_fd, path, mode, flags): whether path relative to dir_fd may
// be reached as mode asks (R_OK, W_OK, X_OK), by the real user unless flags
// holds AT_EACCESS. Retried while interrupted. Returns 0, or -1 with errno.
int _posix_faccessat(int dir_fd, const char* path, int mode, int flags);

// mkdirat(dir_fd, path, mode), retried while interrupted. Returns 0, or -1
// with errno.
int _posix_mkdirat(int dir_fd, const char* path, int mode);

// renameat(from_dir_fd, from, to_dir_fd, to), retried while interrupted.
// Returns 0, or -1 with errno.
int _posix_renameat(int from_dir_fd, const char* from, int to_dir_fd, const char* to);

// Reads the target of the symbolic link at path relative to dir_fd (path ""
// reads the link that dir_fd itself was opened on with O_PATH | O_NOFOLLOW)
// into buf and NUL-terminates it. Returns its length; -1 with errno, also
// ENAMETOOLONG when the target and its NUL do not fit in size bytes.
int _posix_readlinkat(int dir_fd, const char* path, char* buf, unsigned size);

// Takes (LOCK_EX or LOCK_SH, waiting) or gives (LOCK_UN) the whole-file lock
// of flock(2) on fd, a lock of the open file that any file, a folder
// included, can carry and that ends with the last descriptor of that open.
// Retried while interrupted. Returns 0, or -1 with errno.
int _posix_flock(int fd, int operation);

// A stream over the open descriptor fd (fdopen), which it then owns (closed
// by _posix_fclose). Returns NULL with errno, fd still the caller's.
FILE* _posix_fdopen(int fd, const char* mode);

// A directory stream over the open directory fd, which it then owns (closed by
// _posix_closedir). Returns NULL with errno, fd still the caller's.
DIR* _posix_fdopendir(int fd);

// The next entry of dir, or NULL at the end (errno 0) or on failure (errno set).
struct dirent* _posix_readdir(DIR* dir);

// Closes dir and its descriptor. Returns 0, or -1 with errno.
int _posix_closedir(DIR* dir);

// statvfs(path, st), retried while interrupted. Returns 0, or -1 with errno.
int _posix_statvfs(const char* path, struct statvfs* st);

// The size of a memory page in bytes.
unsigned _posix_getpagesize();
