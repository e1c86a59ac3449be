// Sorting what lies at the rollback journal's name: ours or not, whole or
// torn, of this file or of another.
#include "config/ini_journal_found.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posixfs.h"
#include "core/posixio.h"
#include "core/utmem.h"
#include "platform/endian.h"
#include "platform/user_account.h"

namespace {

// True when the checksum at the end of the journal open on fd, whose header
// (already read, fd just after it) says how many bytes follow, matches.
// False with errno when a read fails, or with errno 0 on a mismatch.
bool checksum_matches(int fd, const unsigned char* header_bytes, const a_cfg_journal_header& header) {
    c_cfg_journal_checksum checksum;
    checksum.add(header_bytes, CFG_JOURNAL_HEADER_SIZE);
    char* piece = static_cast<char*>(ut_alloc(INI_JOURNAL_PIECE_SIZE));
    if (piece == nullptr) {
        errno = ENOMEM;
        return false;
    }
    bool read = true;
    for (int64_t left = header.old_length - header.offset; read && left > 0;) {
        const unsigned count = static_cast<unsigned>(std::min<int64_t>(left, INI_JOURNAL_PIECE_SIZE));
        read = _posix_read_all(fd, piece, count);
        if (read) checksum.add(piece, count);
        left -= count;
    }
    ut_free(piece);
    unsigned char stored[CFG_JOURNAL_CHECKSUM_SIZE];
    if (!read || !_posix_read_all(fd, stored, sizeof stored)) return false;
    errno = 0;
    return load_le64(stored) == checksum.value();
}

}  // namespace

bool may_write_file(uint32_t owner, const a_posix_statbuf& file) {
    if (owner == 0 || owner == file.owner || (file.mode & S_IWOTH) != 0) return true;
    return (file.mode & S_IWGRP) != 0 && user_is_in_group(owner, file.group);
}

c_cfg_found_journal::c_cfg_found_journal(int folder_fd, const char* name, const a_posix_statbuf& file)
    : fd_(-1), state_(e_cfg_journal_found::NONE), error_(0), header_{} {
    fd_ = _posix_openat(folder_fd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd_ == -1) {
        if (errno == ENOENT) return;
        state_ = errno == ELOOP ? e_cfg_journal_found::FOREIGN : unreadable();
        return;
    }
    state_ = sort(file);
    if (state_ != e_cfg_journal_found::STALE && state_ != e_cfg_journal_found::COMPLETE) {
        keeping_errno([&] { _posix_close(fd_); });
        fd_ = -1;
    }
}

c_cfg_found_journal::~c_cfg_found_journal() {
    if (fd_ != -1) keeping_errno([&] { _posix_close(fd_); });
}

e_cfg_journal_found c_cfg_found_journal::unreadable() {
    error_ = errno;
    return e_cfg_journal_found::UNREADABLE;
}

e_cfg_journal_found c_cfg_found_journal::sort(const a_posix_statbuf& file) {
    a_posix_statbuf found;
    if (_posix_fstat(fd_, &found) != 0) return unreadable();
    if (!S_ISREG(found.mode) || !may_write_file(found.owner, file)) return e_cfg_journal_found::FOREIGN;
    unsigned char header_bytes[CFG_JOURNAL_HEADER_SIZE];
    const unsigned start = static_cast<unsigned>(std::min<int64_t>(found.size, CFG_JOURNAL_HEADER_SIZE));
    if (!_posix_read_all(fd_, header_bytes, start)) return unreadable();
    if (!starts_like_journal(header_bytes, start)) return e_cfg_journal_found::FOREIGN;
    if (start < CFG_JOURNAL_HEADER_SIZE || !decode_journal_header(header_bytes, &header_) ||
        header_.journal_size() != found.size)
        return e_cfg_journal_found::TORN;
    if (!checksum_matches(fd_, header_bytes, header_)) {
        return errno == 0 ? e_cfg_journal_found::TORN : unreadable();
    }
    // The inode alone names the file: the journal sits beside it, on its file
    // system, and a device number is handed out at mount time, so after the
    // restart that follows a power loss it may differ from the one recorded.
    if (header_.inode != file.inode) return e_cfg_journal_found::STALE;
    // A rewrite leaves the bytes before the offset alone and empties the file
    // only when its new text is empty. A file shorter than that was made anew
    // (a deleted file's inode number given again) or holds the empty new text.
    if (file.size < header_.offset || (file.size == 0 && header_.old_length != 0)) return e_cfg_journal_found::STALE;
    if (_posix_lseek(fd_, CFG_JOURNAL_HEADER_SIZE, SEEK_SET) != CFG_JOURNAL_HEADER_SIZE) return unreadable();
    return e_cfg_journal_found::COMPLETE;
}
