// The INI file's rollback journal: saving the old bytes, writing them back,
// removing it, and reading the old text through it.
#include "config/ini_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "config/cfgfileops.h"
#include "config/ini_journal_format.h"
#include "config/ini_journal_found.h"
#include "config/ini_journal_name.h"
#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posixacl.h"
#include "core/posixfs.h"
#include "core/posixio.h"
#include "core/utmem.h"
#include "platform/endian.h"
#include "platform/file_size_limit.h"

namespace {

// Copies count bytes from from_fd to to_fd, each from its position, in
// pieces, adding them to checksum when one is given. False with errno.
bool copy_bytes(int from_fd, int to_fd, int64_t count, c_cfg_journal_checksum* checksum) {
    char* piece = static_cast<char*>(ut_alloc(INI_JOURNAL_PIECE_SIZE));
    if (piece == nullptr) {
        errno = ENOMEM;
        return false;
    }
    bool copied = true;
    for (int64_t left = count; copied && left > 0;) {
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(left, INI_JOURNAL_PIECE_SIZE));
        copied = _posix_read_all(from_fd, piece, n) && _posix_write_all(to_fd, piece, n);
        if (copied && checksum != nullptr) checksum->add(piece, n);
        left -= n;
    }
    keeping_errno([&] { ut_free(piece); });
    return copied;
}

// Writes the journal of the file open on file_fd, whose header is header,
// into journal_fd. False with errno.
bool write_journal(int file_fd, int journal_fd, const a_cfg_journal_header& header) {
    unsigned char header_bytes[CFG_JOURNAL_HEADER_SIZE];
    encode_journal_header(header, header_bytes);
    c_cfg_journal_checksum checksum;
    checksum.add(header_bytes, sizeof header_bytes);
    if (!_posix_write_all(journal_fd, header_bytes, sizeof header_bytes) ||
        _posix_lseek(file_fd, header.offset, SEEK_SET) != header.offset ||
        !copy_bytes(file_fd, journal_fd, header.old_length - header.offset, &checksum))
        return false;
    unsigned char checksum_bytes[CFG_JOURNAL_CHECKSUM_SIZE];
    store_le64(checksum_bytes, checksum.value());
    return _posix_write_all(journal_fd, checksum_bytes, sizeof checksum_bytes);
}

// Gives the new journal open on journal_fd no permission that the file open
// on file_fd, whose status is file, lacks: the file's owner and group where
// the process may give them (as root), the file's access ACL in place of the
// one the folder's default ACL handed down, then the file's mode, less the
// group's bits when the journal's group is not the file's. False with errno.
bool give_file_permissions(int file_fd, int journal_fd, const a_posix_statbuf& file) {
    if (_posix_fchown(journal_fd, file.owner, file.group) != 0) _posix_fchown(journal_fd, -1, file.group);
    // Before the mode: a mode change then narrows the copied ACL's mask as it
    // narrows the group's bits.
    if (_posix_copy_access_acl(file_fd, journal_fd) != 0) return false;
    a_posix_statbuf journal;
    if (_posix_fstat(journal_fd, &journal) != 0) return false;
    mode_t mode = file.mode & 0666;
    if (journal.owner != file.owner) mode = (mode & 066) | 0600;  // the writer, who may read and write the file
    if (journal.group != file.group) mode &= ~070;
    return _posix_fchmod(journal_fd, mode) == 0;
}

// Writes length as the old length in the header of the journal open for
// writing on journal_fd, in place. False with errno.
bool write_old_length(int journal_fd, int64_t length) {
    unsigned char bytes[8];
    store_le64(bytes, static_cast<uint64_t>(length));
    return _posix_lseek(journal_fd, CFG_JOURNAL_OLD_LENGTH_AT, SEEK_SET) == CFG_JOURNAL_OLD_LENGTH_AT &&
           _posix_write_all(journal_fd, bytes, sizeof bytes);
}

// Makes the journal open for writing on journal_fd invalid in place and syncs
// it: from then on it reads as cut short, which nothing applies, whatever a
// power loss does to its name. False with errno.
bool invalidate(int journal_fd) {
    return write_old_length(journal_fd, CFG_JOURNAL_NO_LENGTH) && _posix_fsync(journal_fd) == 0;
}

// The journal found at name in the folder open on folder_fd, open again for
// writing without following a symbolic link or waiting on a FIFO; -1 with
// errno, EEXIST when the name no longer leads to the file found.
int reopen_for_writing(int folder_fd, const char* name, const c_cfg_found_journal& found) {
    a_posix_statbuf was;
    if (_posix_fstat(found.descriptor(), &was) != 0) return -1;
    const int fd = _posix_openat(folder_fd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    if (fd == -1) return -1;
    a_posix_statbuf now;
    if (_posix_fstat(fd, &now) != 0) {
        keeping_errno([&] { _posix_close(fd); });
        return -1;
    }
    if (now.device == was.device && now.inode == was.inode) return fd;
    _posix_close(fd);
    errno = EEXIST;
    return -1;
}

// True for the errors with which a folder refuses a new file in it.
bool folder_refuses_new_file(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// True when the file's bytes up to length can be written under the file-size
// limit; else false with errno EFBIG.
bool within_size_limit(int64_t length) {
    if (length <= process_file_size_limit()) return true;
    errno = EFBIG;
    return false;
}

}  // namespace

c_cfg_rollback_journal::c_cfg_rollback_journal(const char* real_name)
    : path_(journal_name_of(real_name)),
      leaf_(nullptr),
      folder_fd_(-1),
      folder_error_(ENOMEM),
      saved_fd_(-1),
      saved_{} {
    if (path_ == nullptr) return;
    char* slash = std::strrchr(path_, '/');
    leaf_ = slash == nullptr ? path_ : slash + 1;
    // The folder's path is cut out of the journal's for the open, then put back.
    if (slash != nullptr && slash != path_) *slash = '\0';
    const char* folder = slash == nullptr ? "." : slash == path_ ? "/" : path_;
    folder_fd_ = _posix_open(folder, O_PATH | O_DIRECTORY, 0);
    folder_error_ = errno;
    if (slash != nullptr) *slash = '/';
}

c_cfg_rollback_journal::~c_cfg_rollback_journal() {
    keeping_errno([&] {
        if (saved_fd_ != -1) _posix_close(saved_fd_);
        if (folder_fd_ != -1) _posix_close(folder_fd_);
    });
    ut_free(path_);
}

int c_cfg_rollback_journal::open_journal(int flags, int mode) const {
    if (folder_fd_ != -1) return _posix_openat(folder_fd_, leaf_, flags, mode);
    errno = folder_error_;
    return -1;
}

e_cfg_journal_save c_cfg_rollback_journal::save(int file_fd, int64_t offset) {
    a_posix_statbuf file;
    if (_posix_fstat(file_fd, &file) != 0) return e_cfg_journal_save::FAILED;
    const a_cfg_journal_header header{file.device, file.inode, file.size, offset};
    const int fd = open_journal(O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd == -1)
        return folder_refuses_new_file(errno) ? e_cfg_journal_save::NO_ROOM_BESIDE : e_cfg_journal_save::FAILED;
    // The limit is checked once the folder took the journal: without a
    // journal, the rewrite may still go ahead.
    const bool written = within_size_limit(header.journal_size()) && give_file_permissions(file_fd, fd, file) &&
                         write_journal(file_fd, fd, header) && _posix_fsync(fd) == 0;
    if (written) {
        // Kept open for remove, which makes it invalid in place. As SQLite
        // does, a folder that cannot be synced does not fail the rewrite:
        // some file systems refuse fsync on a folder.
        saved_fd_ = fd;
        saved_ = header;
        _posix_sync_folder_at(folder_fd_, ".");
        return e_cfg_journal_save::SAVED;
    }
    keeping_errno([&] {
        _posix_close(fd);
        _posix_unlinkat(folder_fd_, leaf_, 0);
    });
    return e_cfg_journal_save::FAILED;
}

bool c_cfg_rollback_journal::roll_back(int file_fd) { return settle(file_fd, true); }

bool c_cfg_rollback_journal::drop(int file_fd) { return settle(file_fd, false); }

bool c_cfg_rollback_journal::settle(int file_fd, bool write_back) {
    a_posix_statbuf file;
    if (folder_fd_ == -1) {
        // No folder, no journal in it; anything else is a failure.
        errno = folder_error_;
        return folder_error_ == ENOENT;
    }
    if (_posix_fstat(file_fd, &file) != 0) return false;
    const c_cfg_found_journal found(folder_fd_, leaf_, file);
    switch (found.state()) {
    case e_cfg_journal_found::NONE:
    case e_cfg_journal_found::FOREIGN:
        return true;
    case e_cfg_journal_found::UNREADABLE:
        errno = found.error();
        return false;
    case e_cfg_journal_found::TORN:
    case e_cfg_journal_found::STALE:
        // Never applied here, so not made invalid: a stale one may be a link
        // to another file's journal. The folder is synced as far as it goes.
        if (!unlink_journal()) return false;
        _posix_sync_folder_at(folder_fd_, ".");
        return true;
    case e_cfg_journal_found::COMPLETE:
        break;
    }
    if (write_back) {
        const a_cfg_journal_header& header = found.header();
        const bool applied = within_size_limit(header.old_length) &&
                             _posix_lseek(file_fd, header.offset, SEEK_SET) == header.offset &&
                             copy_bytes(found.descriptor(), file_fd, header.old_length - header.offset, nullptr) &&
                             _posix_ftruncate(file_fd, header.old_length) == 0 && _posix_fsync(file_fd) == 0;
        if (!applied) return false;
    }
    // A complete journal of this file is made invalid before its name goes, so
    // that the name brought back by a power loss (the folder is not synced
    // for it) cannot apply it again over a later change.
    const int fd = reopen_for_writing(folder_fd_, leaf_, found);
    if (fd == -1) return false;
    const bool invalid = invalidate(fd);
    keeping_errno([&] { _posix_close(fd); });
    return invalid && unlink_journal();
}

bool c_cfg_rollback_journal::remove() {
    if (saved_fd_ == -1) {
        errno = EBADF;
        return false;
    }
    if (!invalidate(saved_fd_)) {
        // The file holds its new text: the journal is made whole again for
        // the roll-back that follows.
        keeping_errno([&] { write_old_length(saved_fd_, saved_.old_length); });
        return false;
    }
    _posix_close(saved_fd_);
    saved_fd_ = -1;
    // The rewrite is done: the journal on disk reads as cut short, so a name
    // that cannot be removed, or that a power loss brings back (the folder is
    // not synced for it), is left to the next writer, and readers ignore it.
    unlink_journal();
    return true;
}

bool c_cfg_rollback_journal::unlink_journal() { return _posix_unlinkat(folder_fd_, leaf_, 0) == 0 || errno == ENOENT; }

char* c_cfg_rollback_journal::old_bytes(int file_fd, int64_t* length) {
    *length = 0;
    a_posix_statbuf file;
    if (folder_fd_ == -1) {
        errno = folder_error_;  // ENOENT: no folder, no journal in it
        return nullptr;
    }
    if (_posix_fstat(file_fd, &file) != 0) return nullptr;
    const c_cfg_found_journal found(folder_fd_, leaf_, file);
    if (found.state() == e_cfg_journal_found::UNREADABLE) {
        errno = found.error();
        return nullptr;
    }
    if (found.state() != e_cfg_journal_found::COMPLETE) {
        errno = ENOENT;
        return nullptr;
    }
    const a_cfg_journal_header& header = found.header();
    if (header.old_length > CFG_LARGEST_TEXT) {
        errno = EOVERFLOW;
        return nullptr;
    }
    char* bytes = static_cast<char*>(ut_alloc(static_cast<unsigned>(header.old_length + 1)));
    if (bytes == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    const unsigned kept = static_cast<unsigned>(header.offset);
    const bool read = _posix_lseek(file_fd, 0, SEEK_SET) == 0 && _posix_read_all(file_fd, bytes, kept) &&
                      _posix_read_all(found.descriptor(), bytes + kept,
                                      static_cast<unsigned>(header.old_length - header.offset));
    if (!read) {
        keeping_errno([&] { ut_free(bytes); });
        return nullptr;
    }
    *length = header.old_length;
    return bytes;
}
