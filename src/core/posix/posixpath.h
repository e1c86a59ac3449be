// The working folder and canonical paths, through the seam of posixsyscalls.h.
#pragma once

#include <cstddef>

// Stores the working folder's absolute path in (buf, size), NUL-terminated, and
// returns buf. NULL when it cannot be read or does not fit (errno ERANGE).
char* _posix_getcwd(char* buf, size_t size);

// Stores the absolute path of path with every '.', '..' and symbolic link
// resolved into resolved (PATH_MAX bytes) and returns resolved. NULL when a
// step is missing or cannot be read (errno says why).
char* _posix_realpath(const char* path, char* resolved);

// Stores the target of the symbolic link at path into (buf, size),
// NUL-terminated, and returns its length. -1 with errno when path is no link
// (EINVAL) or cannot be read, or ENAMETOOLONG when the target does not fit.
long _posix_readlink(const char* path, char* buf, size_t size);
