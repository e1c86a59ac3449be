// Finding and classifying what stands at the rollback journal's name: ours or
// not, whole or torn, of this file as it stands or stale.
#include "config/journal/ini_journal_probe.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "config/journal/ini_journal_fit.h"
#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixacl.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "platform/crc32c.h"
#include "platform/endian.h"

namespace {

// True when the checksum at the end of the journal open on fd, whose header
// says how long it is, matches what comes before it (read from the start).
// False with errno when a read fails, or with errno 0 on a mismatch.
bool checksum_matches(int fd, const a_cfg_journal_header& header) {
    char* piece = static_cast<char*>(ut_alloc(INI_JOURNAL_IO_WINDOW_SIZE));
    if (piece == nullptr) {
        errno = ENOMEM;
        return false;
    }
    const bool kvjourn3 = header.layout == e_cfg_journal_layout::KVJOURN3;
    uint32_t crc = 0;
    c_cfg_journal_checksum fnv1a;
    bool read = _posix_lseek(fd, 0, SEEK_SET) == 0;
    for (int64_t left = header.journal_size() - header.checksum_size(); read && left > 0;) {
        const unsigned count = static_cast<unsigned>(std::min<int64_t>(left, INI_JOURNAL_IO_WINDOW_SIZE));
        read = _posix_read_all(fd, piece, count);
        if (!read) break;
        if (kvjourn3) {
            crc = crc32c(crc, piece, count);
        } else {
            fnv1a.add(piece, count);
        }
        left -= count;
    }
    keeping_errno([&] { ut_free(piece); });
    unsigned char stored[8];
    if (!read || !_posix_read_all(fd, stored, static_cast<unsigned>(header.checksum_size()))) return false;
    errno = 0;
    return kvjourn3 ? load_le32(stored) == crc : load_le64(stored) == fnv1a.value();
}

// True when the file was made after the journal was last written: it cannot
// be the file the journal was saved from.
bool born_after(int file_fd, const a_posix_statbuf& journal) {
    a_posix_birth_time birth;
    if (!_posix_birth_time(file_fd, &birth)) return false;
    return birth.seconds > journal.modification_time ||
           (birth.seconds == journal.modification_time && birth.nanoseconds > journal.modification_nanoseconds);
}

}  // namespace

c_cfg_journal_probe::c_cfg_journal_probe(int folder_fd, const char* name, int file_fd, const a_posix_statbuf& file,
                                         unsigned pieces_being_written)
    : fd_(-1), found_(e_cfg_journal_found::NONE), error_(0), header_{} {
    // What stands at the name is held and examined before anything of it is
    // opened, and then opened through that very descriptor
    // (core/posix/open_regular.h): a FIFO, a device or a link is never opened.
    const int held = _posix_hold_at(folder_fd, name);
    if (held == -1) {
        if (errno != ENOENT) found_ = unreadable();
        return;
    }
    found_ = examine(held, file_fd, file);
    if (found_ == e_cfg_journal_found::NONE) {
        fd_ = _posix_open_held(held, O_RDONLY);
        found_ = fd_ == -1 ? unreadable() : classify(file_fd, file, pieces_being_written);
    }
    keeping_errno([&] { _posix_close(held); });
    if (found_ != e_cfg_journal_found::STALE && found_ != e_cfg_journal_found::COMPLETE) {
        keeping_errno([&] { _posix_close(fd_); });
        fd_ = -1;
    }
}

c_cfg_journal_probe::~c_cfg_journal_probe() {
    if (fd_ != -1) keeping_errno([&] { _posix_close(fd_); });
}

e_cfg_journal_found c_cfg_journal_probe::unreadable() {
    error_ = errno;
    return e_cfg_journal_found::UNREADABLE;
}

e_cfg_journal_found c_cfg_journal_probe::examine(int held_fd, int file_fd, const a_posix_statbuf& file) {
    a_posix_statbuf journal;
    if (_posix_fstat(held_fd, &journal) != 0) return unreadable();
    if (!S_ISREG(journal.mode)) return e_cfg_journal_found::FOREIGN;
    if (!may_write_file(journal.owner, file_fd, file)) return errno == 0 ? e_cfg_journal_found::FOREIGN : unreadable();
    return e_cfg_journal_found::NONE;
}

e_cfg_journal_found c_cfg_journal_probe::classify(int file_fd, const a_posix_statbuf& file,
                                                  unsigned pieces_being_written) {
    a_posix_statbuf journal;
    if (_posix_fstat(fd_, &journal) != 0) return unreadable();
    unsigned char header_bytes[CFG_JOURNAL_LARGEST_HEADER_SIZE];
    const unsigned start = static_cast<unsigned>(std::min<int64_t>(journal.size, CFG_JOURNAL_LARGEST_HEADER_SIZE));
    if (!_posix_read_all(fd_, header_bytes, start)) return unreadable();
    if (!starts_like_journal(header_bytes, start)) return e_cfg_journal_found::FOREIGN;
    if (!decode_journal_header(header_bytes, start, &header_) || header_.journal_size() != journal.size)
        return e_cfg_journal_found::TORN;
    if (!checksum_matches(fd_, header_)) return errno == 0 ? e_cfg_journal_found::TORN : unreadable();
    // The inode alone names the file: the journal sits beside it, on its file
    // system, and a device number is handed out at mount time, so after the
    // restart that follows a power loss it may differ from the one recorded.
    if (header_.inode != file.inode) return e_cfg_journal_found::STALE;
    const e_cfg_journal_found found = compare_with_file(file_fd, file, journal, pieces_being_written);
    if (found != e_cfg_journal_found::COMPLETE) return found;
    if (_posix_lseek(fd_, header_.saved_at(), SEEK_SET) != header_.saved_at()) return unreadable();
    return e_cfg_journal_found::COMPLETE;
}

e_cfg_journal_found c_cfg_journal_probe::compare_with_file(int file_fd, const a_posix_statbuf& file,
                                                           const a_posix_statbuf& journal,
                                                           unsigned pieces_being_written) {
    if (header_.layout == e_cfg_journal_layout::KVJOURN2) {
        // That layout leaves the file's length, and whether it was made after
        // the journal, to compare (ini_journal.h, Applied).
        const bool shorter = file.size < header_.offset || (file.size == 0 && header_.old_length != 0);
        return shorter || born_after(file_fd, journal) ? e_cfg_journal_found::STALE : e_cfg_journal_found::COMPLETE;
    }
    a_posix_birth_time birth;
    if (header_.birth_known && _posix_birth_time(file_fd, &birth) && !(birth == header_.birth))
        return e_cfg_journal_found::STALE;
    if (file_fits_journal(file_fd, file.size, fd_, header_, pieces_being_written)) return e_cfg_journal_found::COMPLETE;
    return errno == 0 ? e_cfg_journal_found::STALE : unreadable();
}
