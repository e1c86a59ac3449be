#include "files/fileutil_copy.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/keep_errno.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"

namespace {

constexpr int COPY_TARGET_MODE = 0644;

// A descriptor that is closed when the holder ends, keeping errno, unless
// close() handed it back first.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int fd) : fd_(fd) {}
    ~OpenDescriptor() {
        if (fd_ != -1) keeping_errno([&] { _posix_close(fd_); });
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    int fd() const { return fd_; }

    // Closes the descriptor now. Returns 0, or -1 with errno.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return _posix_close(fd);
    }

private:
    int fd_;
};

// Empties target unless it is source itself. Only a regular file is emptied,
// as O_TRUNC would have. Returns 1, or 0 with errno (EINVAL for the same file).
unsigned empty_other_target(int source, int target) {
    a_posix_statbuf source_status;
    a_posix_statbuf target_status;
    if (_posix_fstat(source, &source_status) != 0 || _posix_fstat(target, &target_status) != 0) return 0;
    if (source_status.device == target_status.device && source_status.inode == target_status.inode) {
        errno = EINVAL;
        return 0;
    }
    if (!S_ISREG(target_status.mode)) return 1;
    return _posix_ftruncate(target, 0) == 0 ? 1 : 0;
}

// Moves every byte from source to target through (buffer, size). Returns 1, or 0
// with errno when a read or a write fails (EIO when a write takes nothing).
unsigned copy_bytes(int source, int target, char* buffer, unsigned size) {
    for (;;) {
        const int read_count = _posix_read(source, buffer, size);
        if (read_count < 0) return 0;
        if (read_count == 0) return 1;
        if (!_posix_write_all(target, buffer, static_cast<unsigned>(read_count))) return 0;
    }
}

}  // namespace

unsigned doFileCopy(const char* from, const char* to, bool exclusive) {
    if (from == nullptr || to == nullptr) {
        errno = EINVAL;
        return 0;
    }
    const unsigned buffer_size = _posix_getpagesize();
    char* buffer = static_cast<char*>(std::malloc(buffer_size));
    if (buffer == nullptr) {
        errno = ENOMEM;
        return 0;
    }
    unsigned copied = 0;
    {
        OpenDescriptor source(_posix_open(from, O_RDONLY, 0));
        if (source.fd() != -1) {
            const int target_flags = O_WRONLY | O_CREAT | (exclusive ? O_EXCL : 0);
            OpenDescriptor target(_posix_open(to, target_flags, COPY_TARGET_MODE));
            const bool done = target.fd() != -1 && empty_other_target(source.fd(), target.fd()) &&
                              copy_bytes(source.fd(), target.fd(), buffer, buffer_size) && target.close() == 0;
            copied = done ? 1 : 0;
        }
    }
    keeping_errno([&] { std::free(buffer); });
    return copied;
}
