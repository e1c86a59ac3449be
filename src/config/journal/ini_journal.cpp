// The INI file's rollback journal: saving the old bytes, writing them back,
// removing it, and reading the old text through it.
#include "config/journal/ini_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

#include "config/file/cfgfileops.h"
#include "config/journal/ini_journal_format.h"
#include "config/journal/ini_journal_fit.h"
#include "config/journal/ini_journal_probe.h"
#include "config/journal/ini_journal_name.h"
#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/change_lock.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixacl.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "core/utstr.h"
#include "platform/crc32c.h"
#include "platform/endian.h"
#include "platform/file_size_limit.h"

namespace {

// Copies count bytes from from_fd to to_fd, each from its position, in
// pieces. False with errno.
bool copy_bytes(int from_fd, int to_fd, int64_t count) {
    char* piece = static_cast<char*>(ut_alloc(INI_JOURNAL_IO_WINDOW_SIZE));
    if (piece == nullptr) {
        errno = ENOMEM;
        return false;
    }
    bool copied = true;
    for (int64_t left = count; copied && left > 0;) {
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(left, INI_JOURNAL_IO_WINDOW_SIZE));
        copied = _posix_read_all(from_fd, piece, n) && _posix_write_all(to_fd, piece, n);
        left -= n;
    }
    keeping_errno([&] { ut_free(piece); });
    return copied;
}

// Writes the checksums of the pieces of new_bytes that header names into
// journal_fd, adding what it writes to *crc. False with errno.
bool write_piece_checksums(int journal_fd, const a_cfg_journal_header& header, const char* new_bytes, uint32_t* crc) {
    unsigned char sums[INI_JOURNAL_CHECKSUMS_WRITE_SIZE];
    const int64_t count = header.piece_count();
    for (int64_t k = 0; k < count;) {
        unsigned filled = 0;
        for (; k < count && filled < sizeof sums; ++k, filled += 4) {
            const int64_t start = header.piece_start(k);
            store_le32(sums + filled, crc32c(0, new_bytes + start, static_cast<size_t>(header.piece_end(k) - start)));
        }
        if (!_posix_write_all(journal_fd, sums, filled)) return false;
        *crc = crc32c(*crc, sums, filled);
    }
    return true;
}

// Writes count bytes of bytes into fd in pieces that _posix_write takes,
// adding them to the CRC-32C *crc. False with errno.
bool write_counted(int fd, const char* bytes, int64_t count, uint32_t* crc) {
    for (int64_t done = 0; done < count;) {
        const unsigned n = static_cast<unsigned>(std::min<int64_t>(count - done, INI_JOURNAL_IO_WINDOW_SIZE));
        if (!_posix_write_all(fd, bytes + done, n)) return false;
        *crc = crc32c(*crc, bytes + done, n);
        done += n;
    }
    return true;
}

// Writes the journal whose header is header, whose new text is new_bytes and
// whose old text is old_bytes, into journal_fd. False with errno.
bool write_journal(int journal_fd, const a_cfg_journal_header& header, const char* new_bytes, const char* old_bytes) {
    unsigned char header_bytes[CFG_JOURNAL_KVJOURN3_HEADER_SIZE];
    encode_journal_header(header, header_bytes);
    uint32_t crc = crc32c(0, header_bytes, sizeof header_bytes);
    if (!_posix_write_all(journal_fd, header_bytes, sizeof header_bytes) ||
        !write_piece_checksums(journal_fd, header, new_bytes, &crc) ||
        !write_counted(journal_fd, old_bytes + header.offset, header.old_length - header.offset, &crc))
        return false;
    unsigned char checksum_bytes[4];
    store_le32(checksum_bytes, crc);
    return _posix_write_all(journal_fd, checksum_bytes, sizeof checksum_bytes);
}

// The mode ini_journal.h (Granted) gives the journal whose status is journal,
// beside the file whose status is file: those the journal counts among its
// others lose what the file denies them as its group or its owner.
mode_t journal_mode(const a_posix_statbuf& file, const a_posix_statbuf& journal) {
    const bool same_owner = journal.owner == file.owner;
    const bool same_group = journal.group == file.group;
    mode_t others = file.mode & 06;
    if (!same_group) others &= (file.mode & 060) >> 3;
    if (!same_owner) others &= (file.mode & 0600) >> 6;
    return (same_owner ? file.mode & 0600 : 0600) | (same_group ? file.mode & 060 : 0) | others;
}

// Gives the new journal open on journal_fd what ini_journal.h (Granted) gives
// it beside the file open on file_fd, whose status is file: the file's owner
// and group as far as the process may give them, the file's access ACL in
// place of the one the folder's default ACL handed down, then journal_mode.
// False with errno.
bool give_file_permissions(int file_fd, int journal_fd, const a_posix_statbuf& file) {
    if (_posix_fchown(journal_fd, file.owner, file.group) != 0) _posix_fchown(journal_fd, -1, file.group);
    // Before the mode: a mode change then narrows the copied ACL's mask as it
    // narrows the group's bits.
    if (_posix_copy_access_acl(file_fd, journal_fd) != 0) return false;
    a_posix_statbuf journal;
    if (_posix_fstat(journal_fd, &journal) != 0) return false;
    return _posix_fchmod(journal_fd, journal_mode(file, journal)) == 0;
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

// True for the errors with which a folder refuses a new file in it.
bool folder_refuses_new_file(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// True when the file's bytes up to length can be written under the file-size
// limit; else false with errno EFBIG.
bool within_size_limit(int64_t length) {
    if (length <= process_file_size_limit()) return true;
    errno = EFBIG;
    return false;
}

// A reader without the change lock reads beside a running rewrite: it may be
// writing the bytes the reader compares, one piece at the moment it reads it,
// and it may end, and another begin, before the reader has read the old text.
// A file that does not fit even so may have passed a piece between two reads:
// it is compared again, this many times in all, before the journal counts as
// stale; so is one whose bytes before the offset changed before they were read.
constexpr unsigned READER_PIECES_BEING_WRITTEN = 1;
constexpr int READER_PASSES = 10;

// True when the file's bytes before the journal's offset, read into bytes
// (got of them), are those the journal was matched with.
bool prefix_still_fits(const a_cfg_journal_header& header, const char* bytes, int got) {
    if (got != header.offset) return false;
    return header.layout != e_cfg_journal_layout::KVJOURN3 ||
           crc32c(0, bytes, static_cast<size_t>(got)) == header.prefix_checksum;
}

// The file's old text through the COMPLETE journal found (its descriptor at
// its saved bytes): the file's bytes before the journal's offset, then the
// saved bytes, in a new ut_alloc block with room for one byte more, their
// count in *length. NULL with errno; EAGAIN when the file's bytes before the
// offset are no longer those the journal was matched with (cut short or
// changed since).
char* read_old_text(int file_fd, const c_cfg_journal_probe& found, int64_t* length) {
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
    const int got = _posix_lseek(file_fd, 0, SEEK_SET) == 0 ? _posix_read(file_fd, bytes, kept) : -1;
    const bool fits = got >= 0 && prefix_still_fits(header, bytes, got);
    if (got >= 0 && !fits) errno = EAGAIN;
    if (!fits ||
        !_posix_read_all(found.descriptor(), bytes + kept, static_cast<unsigned>(header.old_length - header.offset))) {
        keeping_errno([&] { ut_free(bytes); });
        return nullptr;
    }
    *length = header.old_length;
    return bytes;
}

}  // namespace

c_cfg_rollback_journal::c_cfg_rollback_journal(const char* path, const char* real_name)
    : path_(path), file_name_(nullptr), name_(nullptr), folder_fd_(-1), folder_error_(ENOMEM), saved_fd_(-1), saved_{} {
    locate(real_name);
}

c_cfg_rollback_journal::c_cfg_rollback_journal(int folder_fd, const char* name)
    : path_(nullptr),
      file_name_(nullptr),
      name_(nullptr),
      folder_fd_(-1),
      folder_error_(ENOMEM),
      saved_fd_(-1),
      saved_{} {
    if (!take_names(name)) return;
    folder_fd_ = _posix_openat(folder_fd, ".", O_PATH | O_DIRECTORY, 0);
    folder_error_ = errno;
}

c_cfg_rollback_journal::~c_cfg_rollback_journal() {
    keeping_errno([&] {
        if (saved_fd_ != -1) _posix_close(saved_fd_);
        if (folder_fd_ != -1) _posix_close(folder_fd_);
    });
    ut_free(file_name_);
    ut_free(name_);
}

void c_cfg_rollback_journal::locate(const char* resolved) {
    if (folder_fd_ != -1) keeping_errno([&] { _posix_close(folder_fd_); });
    folder_fd_ = -1;
    folder_error_ = ENOMEM;
    if (path_ == nullptr) return;
    char* real_name = resolved != nullptr ? ut_strdup(resolved) : resolve_ini_links(path_);
    if (real_name == nullptr) return;
    // The folder's part of the real name is cut off it for the open.
    char* slash = std::strrchr(real_name, '/');
    const char* folder = slash == nullptr ? "." : slash == real_name ? "/" : real_name;
    if (slash != nullptr && slash != real_name) *slash = '\0';
    if (take_names(slash == nullptr ? real_name : slash + 1)) {
        folder_fd_ = _posix_open(folder, O_PATH | O_DIRECTORY, 0);
        folder_error_ = errno;
    }
    ut_free(real_name);
}

bool c_cfg_rollback_journal::take_names(const char* file_name) {
    ut_free(file_name_);
    ut_free(name_);
    file_name_ = file_name == nullptr ? nullptr : ut_strdup(file_name);
    name_ = journal_name_of(file_name_);
    if (name_ != nullptr) return true;
    errno = ENOMEM;
    return false;
}

bool c_cfg_rollback_journal::beside_file(uint64_t device, uint64_t inode) {
    int error = folder_error_;
    for (bool may_locate = path_ != nullptr && saved_fd_ == -1;; may_locate = false) {
        if (folder_fd_ != -1) {
            a_posix_statbuf named;
            const bool examined = _posix_fstatat(folder_fd_, file_name_, &named, AT_SYMLINK_NOFOLLOW) == 0;
            if (examined && named.device == device && named.inode == inode) return true;
            error = examined ? ESTALE : errno;
        }
        if (!may_locate) break;
        locate(nullptr);
        error = folder_error_;
    }
    errno = error == ENOENT || error == ENOTDIR ? ESTALE : error;
    return false;
}

e_cfg_journal_save c_cfg_rollback_journal::save(int file_fd, const char* old_bytes, int64_t old_length, int64_t offset,
                                                const char* new_bytes, unsigned new_length) {
    a_posix_statbuf file;
    if (_posix_fstat(file_fd, &file) != 0) return e_cfg_journal_save::FAILED;
    a_cfg_journal_header header{};
    header.layout = e_cfg_journal_layout::KVJOURN3;
    header.device = file.device;
    header.inode = file.inode;
    header.old_length = old_length;
    header.offset = offset;
    header.new_length = new_length;
    header.birth_known = _posix_birth_time(file_fd, &header.birth);
    // The file's bytes before the offset are the new text's.
    header.prefix_checksum = crc32c(0, new_bytes, static_cast<size_t>(offset));
    if (!beside_file(file.device, file.inode)) return e_cfg_journal_save::FAILED;
    const int fd = _posix_openat(folder_fd_, name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd == -1)
        return folder_refuses_new_file(errno) ? e_cfg_journal_save::NO_ROOM_BESIDE : e_cfg_journal_save::FAILED;
    // The limit is checked once the folder took the journal: without a
    // journal, the rewrite may still go ahead.
    const bool written = within_size_limit(header.journal_size()) && give_file_permissions(file_fd, fd, file) &&
                         write_journal(fd, header, new_bytes, old_bytes) && _posix_fsync(fd) == 0;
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
        _posix_unlinkat(folder_fd_, name_, 0);
    });
    return e_cfg_journal_save::FAILED;
}

bool c_cfg_rollback_journal::roll_back(int file_fd) { return settle(file_fd, true, 0, true); }

bool c_cfg_rollback_journal::undo(int file_fd) { return settle(file_fd, true, CFG_ANY_PIECES_BEING_WRITTEN, false); }

bool c_cfg_rollback_journal::drop(int file_fd) { return settle(file_fd, false, 0, false); }

bool c_cfg_rollback_journal::settle(int file_fd, bool write_back, unsigned pieces_being_written,
                                    bool take_change_lock) {
    a_posix_statbuf file;
    if (_posix_fstat(file_fd, &file) != 0 || !beside_file(file.device, file.inode)) return false;
    const c_cfg_journal_probe found(folder_fd_, name_, file_fd, file, pieces_being_written);
    switch (found.found()) {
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
    // Readers are kept from the file from before it is written back until the
    // journal is made invalid.
    std::optional<ChangeLockHold> changing;
    if (write_back && take_change_lock) {
        changing.emplace(file_fd, e_change_lock::EXCLUSIVE);
        if (!changing->held()) return false;
    }
    if (write_back) {
        const a_cfg_journal_header& header = found.header();
        const bool applied = within_size_limit(header.old_length) &&
                             _posix_lseek(file_fd, header.offset, SEEK_SET) == header.offset &&
                             copy_bytes(found.descriptor(), file_fd, header.old_length - header.offset) &&
                             _posix_ftruncate(file_fd, header.old_length) == 0 && _posix_fsync(file_fd) == 0;
        if (!applied) return false;
    }
    // A complete journal of this file is made invalid before its name goes, so
    // that the name brought back by a power loss (the folder is not synced
    // for it) cannot apply it again over a later change. It is opened again
    // for writing through the descriptor it was read by, never by its name,
    // and the name goes only while it still leads to it.
    const int fd = _posix_open_held(found.descriptor(), O_WRONLY);
    if (fd == -1) return false;
    const bool invalid = invalidate(fd);
    keeping_errno([&] { _posix_close(fd); });
    return invalid && unlink_journal_found(found);
}

bool c_cfg_rollback_journal::unlink_journal_found(const c_cfg_journal_probe& found) {
    a_posix_statbuf journal;
    a_posix_statbuf named;
    if (_posix_fstat(found.descriptor(), &journal) != 0) return false;
    if (_posix_fstatat(folder_fd_, name_, &named, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (named.device == journal.device && named.inode == journal.inode) return unlink_journal();
    errno = EEXIST;
    return false;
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
    // The rewrite is done: the journal on disk reads as cut short, so a name
    // that cannot or may not be removed, or that a power loss brings back (the
    // folder is not synced for it), is left to the next writer, and readers
    // ignore it.
    const bool beside = beside_file(saved_.device, saved_.inode);
    _posix_close(saved_fd_);
    saved_fd_ = -1;
    if (beside) unlink_journal();
    return true;
}

bool c_cfg_rollback_journal::unlink_journal() { return _posix_unlinkat(folder_fd_, name_, 0) == 0 || errno == ENOENT; }

char* c_cfg_rollback_journal::old_bytes(int file_fd, bool change_lock_held, int64_t* length) {
    *length = 0;
    a_posix_statbuf opened;
    if (_posix_fstat(file_fd, &opened) != 0 || !beside_file(opened.device, opened.inode)) return nullptr;
    const unsigned pieces_being_written = change_lock_held ? 0 : READER_PIECES_BEING_WRITTEN;
    for (int pass = 1; pass <= READER_PASSES; ++pass) {
        a_posix_statbuf file;
        if (_posix_fstat(file_fd, &file) != 0) return nullptr;
        const c_cfg_journal_probe found(folder_fd_, name_, file_fd, file, pieces_being_written);
        if (found.found() == e_cfg_journal_found::STALE && !change_lock_held) continue;
        if (found.found() == e_cfg_journal_found::UNREADABLE) {
            errno = found.error();
            return nullptr;
        }
        if (found.found() != e_cfg_journal_found::COMPLETE) break;
        char* text = read_old_text(file_fd, found, length);
        if (text != nullptr || errno != EAGAIN) return text;
    }
    errno = ENOENT;
    return nullptr;
}
