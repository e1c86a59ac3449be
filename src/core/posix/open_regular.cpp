#include "core/posix/open_regular.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/posix/posixio.h"

int _posix_open_regular(const char* path, int flags) {
    const int fd = _posix_open(path, flags | O_NONBLOCK, 0);
    if (fd == -1) return -1;
    a_posix_statbuf status;
    int error = 0;
    if (_posix_fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.mode)) {
        error = S_ISDIR(status.mode) ? EISDIR : EINVAL;
    }
    if (error == 0) return fd;
    _posix_close(fd);
    errno = error;
    return -1;
}
