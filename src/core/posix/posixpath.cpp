// The working folder and canonical paths over the C library's calls.
#include "core/posix/posixpath.h"

#include <cerrno>

#include "core/posix/posixsyscalls.h"

char* _posix_getcwd(char* buf, size_t size) { return posix_syscalls.getcwd(buf, size); }

char* _posix_realpath(const char* path, char* resolved) { return posix_syscalls.realpath(path, resolved); }

long _posix_readlink(const char* path, char* buf, size_t size) {
    // An empty buffer cannot hold even the NUL, so it is refused before any call.
    if (size == 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const ssize_t length = posix_syscalls.readlink(path, buf, size);
    if (length == -1) return -1;
    // readlink cuts silently and adds no NUL: 8 bytes into size 8 may be cut and leave no byte for
    // it.
    if (static_cast<size_t>(length) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    buf[length] = '\0';
    return static_cast<long>(length);
}
