// File streams over the library's POSIX layer.
#include "core/posix/posixstream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/posix/posixio.h"

namespace {

// The POSIX layer moves at most INT_MAX bytes per call; larger requests are
// passed on in pieces of this size.
constexpr unsigned LARGEST_TRANSFER = 1u << 30;

// Records the current errno as a failure (kind 0: an errno value).
template <typename FileStream>
void record_errno(FileStream& stream) {
    stream.kind = 0;
    stream.code = static_cast<uint32_t>(errno);
}

// Opens with open_call and keeps the descriptor; a failure records errno.
template <typename FileStream, typename OpenCall>
unsigned open_with(FileStream& stream, OpenCall open_call) {
    stream.close();
    int fd = open_call();
    if (fd == -1) {
        record_errno(stream);
        return 0;
    }
    stream.fd = fd;
    return 1;
}

// Closes the descriptor when the stream owns it, and forgets it in every case.
// A failing close records errno: the system may report a failed write only there.
template <typename FileStream>
void close_descriptor(FileStream& stream) {
    if (stream.owns && stream.fd != -1 && _posix_close(stream.fd) != 0) {
        record_errno(stream);
    }
    stream.fd = -1;
}

}  // namespace

PosixIStream::~PosixIStream() { PosixIStream::close(); }

unsigned PosixIStream::open(const char* path, int flags, int mode) {
    return open_with(*this, [&] { return _posix_open(path, flags, mode); });
}

unsigned PosixIStream::sopen(const char* path, int flags, int share, int mode) {
    return open_with(*this, [&] { return _posix_sopen(path, flags, share, mode); });
}

void PosixIStream::close() { close_descriptor(*this); }

unsigned PosixIStream::do_get(unsigned char* buf, unsigned n) {
    if (eof || n == 0) {
        return 0;
    }
    unsigned delivered = 0;
    while (delivered < n) {
        unsigned piece = std::min(n - delivered, LARGEST_TRANSFER);
        int got = _posix_read(fd, buf + delivered, piece);
        if (got < 0) {
            record_errno(*this);
        }
        if (got <= 0) {
            set_eof();
            break;
        }
        delivered += static_cast<unsigned>(got);
        if (static_cast<unsigned>(got) < piece) {
            break;
        }
    }
    return delivered;
}

PosixOStream::~PosixOStream() { PosixOStream::close(); }

unsigned PosixOStream::truncate() {
    if (fd == -1) {
        return 0;
    }
    if (_posix_fsync(fd) != 0) {
        record_errno(*this);
        return 0;
    }
    int64_t position = _posix_lseek(fd, 0, SEEK_CUR);
    if (position == -1 || _posix_lseek(fd, 0, SEEK_SET) == -1) {
        record_errno(*this);
        return 0;
    }
    if (_posix_ftruncate(fd, 0) != 0) {
        int truncate_error = errno;
        _posix_lseek(fd, position, SEEK_SET);
        errno = truncate_error;
        record_errno(*this);
        return 0;
    }
    return 1;
}

unsigned PosixOStream::open(const char* path, int flags, int mode) {
    return open_with(*this, [&] { return _posix_open(path, flags, mode); });
}

unsigned PosixOStream::sopen(const char* path, int flags, int share, int mode) {
    return open_with(*this, [&] { return _posix_sopen(path, flags, share, mode); });
}

void PosixOStream::close() { close_descriptor(*this); }

unsigned PosixOStream::do_put(const unsigned char* data, unsigned n) {
    if (eof || n == 0) {
        return 0;
    }
    unsigned taken = 0;
    while (taken < n) {
        unsigned piece = std::min(n - taken, LARGEST_TRANSFER);
        int put = _posix_write(fd, data + taken, piece);
        if (put < 0) {
            record_errno(*this);
        }
        if (put <= 0) {
            set_eof();
            break;
        }
        taken += static_cast<unsigned>(put);
        if (static_cast<unsigned>(put) < piece) {
            break;
        }
    }
    return taken;
}
