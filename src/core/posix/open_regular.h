// Opening only what was checked. A name is first held without being opened
// for I/O (O_PATH: a FIFO is not opened, a device does not act, a symbolic
// link is held as itself); the checks run on that descriptor (fstat: a
// regular file, its number of names, its owner); only then is the file opened
// for reading or writing, through that very descriptor: "/proc/self/fd/N"
// reaches the file held even after its name was given to another file. The
// descriptor opened is checked to be the file held. Where /proc cannot be
// used (not mounted, or its link leads to another file), such an open fails
// with EOPNOTSUPP, whatever the program; nothing is then opened by name.
#pragma once

#include <sys/types.h>

#include "core/posix/posixstatbuf.h"

// Holds name in the folder dir_fd (AT_FDCWD: the working folder) with
// O_PATH | O_NOFOLLOW | O_CLOEXEC: nothing is opened for I/O, so a FIFO or a
// device is not opened, and a symbolic link is held as itself. Returns the
// descriptor, or -1 with errno.
int _posix_hold_at(int dir_fd, const char* name);

// Opens the file held on held_fd for I/O with flags and O_CLOEXEC, through
// "/proc/self/fd/N", then checks that the descriptor opened is the file held
// (device and inode). O_NOFOLLOW is dropped (the file held is what is opened;
// a symbolic link held gives ELOOP); O_CREAT, O_EXCL and O_TRUNC speak of a
// name and are refused with EINVAL (truncate once the file is checked and
// locked). Checking what is held is the caller's. Returns the descriptor; -1
// with errno: EOPNOTSUPP where /proc cannot be used, else the open's.
int _posix_open_held(int held_fd, int flags);

// The owner in a_posix_file_checks that asks for no owner.
inline constexpr uid_t POSIX_ANY_OWNER = static_cast<uid_t>(-1);

// What a file found at a name must be besides a regular file.
struct a_posix_file_checks {
    bool one_name = false;          // refuse a file with a second name (a hard link): EMLINK
    uid_t owner = POSIX_ANY_OWNER;  // refuse a file of any other owner: EPERM
};

// 0 when the status st is that of a regular file passing checks; else the
// error number of the first failure: ELOOP for a symbolic link, EISDIR for a
// folder, EINVAL for any other file that is not regular, EMLINK, EPERM.
int _posix_regular_file_error(const a_posix_statbuf& st, const a_posix_file_checks& checks);

// Opens name in the folder dir_fd (AT_FDCWD: the working folder) with flags
// (O_CLOEXEC added) when a regular file passing checks stands there, held,
// checked and opened as this header's rule says; nothing else is ever opened
// for I/O. A symbolic link is followed (to the file held) only when flags
// hold neither O_NOFOLLOW nor O_CREAT. With O_CREAT a missing name is made a
// new regular file (O_CREAT | O_EXCL | O_NOFOLLOW, mode less the umask), which
// is this process's with one name, so checks are not asked of it; when the
// name stands already (EEXIST) the file there is opened as above, unless
// flags hold O_EXCL. O_TRUNC is refused (EINVAL). Returns the descriptor; -1
// with errno: that of _posix_regular_file_error, EOPNOTSUPP, else the
// failing call's (ENOENT also when the name went away meanwhile).
int _posix_open_regular_at(int dir_fd, const char* name, int flags, int mode, const a_posix_file_checks& checks = {});

// _posix_open_regular_at(AT_FDCWD, path, flags, 0) with no checks but a
// regular file: EISDIR for a folder, ELOOP for a symbolic link with
// O_NOFOLLOW, EINVAL for anything else.
int _posix_open_regular(const char* path, int flags);
