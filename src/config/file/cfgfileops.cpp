// Opening, closing and the descriptor pass-throughs of the INI file layer.
#include "config/file/cfgfileops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/keep_errno.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"

// AT_FDCWD makes the names that the opens receive resolve like ordinary paths.
c_cfg_fileops::c_cfg_fileops(unsigned value)
    : fd_(-1),
      folder_fd_(AT_FDCWD),
      open_flags_(0),
      size_(0),
      construction_value_(value),
      encrypted_flag_(INI_NOT_DECRYPTABLE) {}

c_cfg_fileops::~c_cfg_fileops() {
    cfg_close();
    // The >= 0 test leaves both AT_FDCWD and the -1 of a folder that could not be held unclosed.
    if (folder_fd_ >= 0) _posix_close(folder_fd_);
}

unsigned c_cfg_fileops::massage_outbound_data(void*, unsigned) { return 1; }

unsigned c_cfg_fileops::massage_inbound_data(void*, unsigned) { return 1; }

unsigned c_cfg_fileops::cfg_open(const char* name, int flags, int mode) {
    // The flags are stored even when the open fails below.
    open_flags_ = flags;
    if (name == nullptr) {
        errno = EINVAL;
        return 0;
    }
    // The old descriptor is closed first, so a failed open leaves none held.
    cfg_close();
    return adopt_descriptor(_posix_open_regular_at(folder_fd_, name, flags, mode, open_checks_));
}

unsigned c_cfg_fileops::cfg_openex(const char* name, int flags, int share, int mode) {
    open_flags_ = flags;
    if (name == nullptr) {
        errno = EINVAL;
        return 0;
    }
    cfg_close();
    // O_TRUNC is held back so the file is not emptied before the share lock is taken.
    // _posix_sopen_descriptor truncates once the lock is held.
    const int fd = _posix_open_regular_at(folder_fd_, name, flags & ~O_TRUNC, mode, open_checks_);
    return adopt_descriptor(fd != -1 && _posix_sopen_descriptor(fd, flags, share) == 0 ? fd : -1);
}

unsigned c_cfg_fileops::adopt_descriptor(int fd) {
    if (fd == -1) return 0;
    fd_ = fd;
    if (measure_size()) return 1;
    // keeping_errno keeps the errno of the failed measurement across the close.
    keeping_errno([&] { cfg_close(); });
    return 0;
}

bool c_cfg_fileops::measure_size() {
    const int64_t end = _posix_lseek(fd_, 0, SEEK_END);
    if (end == -1) return false;
    size_ = end;
    // The position goes back to 0 so that the next read starts at the beginning of the file.
    return _posix_lseek(fd_, 0, SEEK_SET) == 0;
}

int64_t c_cfg_fileops::cfg_lseek(int64_t offset, int whence) { return _posix_lseek(fd_, offset, whence); }

int c_cfg_fileops::cfg_read(void* buffer, unsigned count) { return _posix_read(fd_, buffer, count); }

int c_cfg_fileops::cfg_write(const void* buffer, unsigned count) { return _posix_write(fd_, buffer, count); }

int64_t c_cfg_fileops::cfg_tell() { return _posix_tell(fd_); }

int c_cfg_fileops::cfg_ftruncate(uint64_t length) { return _posix_ftruncate(fd_, static_cast<int64_t>(length)); }

int c_cfg_fileops::cfg_lockf(int command, int64_t length) { return _posix_lockf(fd_, command, length); }

int c_cfg_fileops::cfg_fstat(a_posix_statbuf* status) {
    std::memset(status, 0, sizeof *status);
    return _posix_fstat(fd_, status);
}

int c_cfg_fileops::cfg_close() {
    if (fd_ != -1) {
        _posix_close(fd_);
        fd_ = -1;
    }
    return 0;
}

void c_cfg_fileops::file_truncate(int64_t size) {
    // O_ACCMODE isolates the access mode bits, so only a pure read-only open is skipped.
    if ((open_flags_ & O_ACCMODE) == O_RDONLY) return;
    _posix_lseek(fd_, 0, SEEK_SET);
    _posix_ftruncate(fd_, size);
}
