// The rewrite of an INI file from its cache: the new text is built in memory,
// then put in place all or nothing under the protection of the rollback journal.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <cstring>

#include "config/envelope/inicrypt.h"
#include "config/journal/ini_journal.h"
#include "config/file/inifile.h"
#include "config/text/ini_write.h"
#include "core/keep_errno.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "core/utstring.h"
#include "platform/file_size_limit.h"

namespace {

// encryptIniFile's flags for a file bound to no host and no user.
constexpr unsigned char UNBOUND_ENVELOPE = 1;

// The encrypted form of (text, length) in a new ut_alloc block (out, out_length).
// False with errno EOVERFLOW (no size can be given) or ENOMEM.
bool encrypt_text(const char* text, unsigned length, char*& out, unsigned& out_length) {
    unsigned needed = 0;
    encryptIniFile(text, length, nullptr, &needed, UNBOUND_ENVELOPE);
    if (needed == 0) {
        errno = EOVERFLOW;
        return false;
    }
    out = static_cast<char*>(ut_alloc(needed));
    if (out == nullptr) {
        errno = ENOMEM;
        return false;
    }
    out_length = needed;
    if (encryptIniFile(text, length, out, &out_length, UNBOUND_ENVELOPE) == 0) {
        ut_free(out);
        out = nullptr;
        errno = EOVERFLOW;
        return false;
    }
    return true;
}

}  // namespace

bool c_cfg_inifile_base::build_cache_text(UTString& text) const {
    if (ring_ == nullptr) return true;
    uint64_t total = 0;
    for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next)
        total += static_cast<uint64_t>(node->section->get_size_in_file());
    if (total >= UINT32_MAX) {
        errno = EOVERFLOW;
        return false;
    }
    if (!text.reserve(static_cast<unsigned>(total))) {
        errno = ENOMEM;
        return false;
    }
    for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next) {
        if (write_ini_section(*node->section, text) == 0) {
            errno = ENOMEM;
            return false;
        }
    }
    return true;
}

bool c_cfg_inifile_base::build_file_bytes(char*& out, unsigned& length) {
    UTString text;
    if (!build_cache_text(text)) return false;
    length = text.length();
    char* plain = text.steal();
    if (encrypt_on_write_) {
        const bool encrypted = encrypt_text(plain, length, out, length);
        ut_free(plain);
        return encrypted;
    }
    if (plain == nullptr) {
        plain = static_cast<char*>(ut_alloc(1));
        if (plain == nullptr) {
            errno = ENOMEM;
            return false;
        }
    }
    if (massage_outbound_data(plain, length) == 0) {
        ut_free(plain);
        errno = ECANCELED;
        return false;
    }
    out = plain;
    return true;
}

bool c_cfg_inifile_base::read_for_change_nolock(bool reread) {
    c_cfg_rollback_journal journal = rollback_journal();
    a_cfg_file_stamp stamp;
    char* bytes = nullptr;
    int64_t count = 0;
    bool unchanged = false;
    const bool known = cache_holds_file_bytes_ && cache_valid_;
    const int64_t text_size = size_;
    // A journal left by a rewrite that was stopped is undone first, so that
    // the file holds a whole text and is never saved part-written.
    if (!journal.roll_back(fd_) || !read_stamp(stamp)) {
        cache_valid_ = false;
        return false;
    }
    if ((open_flags_ & O_ACCMODE) == O_WRONLY && stamp.size != 0) {
        // A descriptor open for writing only reads nothing: the cache cannot
        // hold what the file does, so that no change is written over it.
        cache_clear();
        cache_incomplete_ = true;
        cache_valid_ = false;
        return true;
    }
    if (!read_file_bytes_if_changed(known ? file_bytes_ : nullptr, known ? file_bytes_length_ : -1, &bytes, &count,
                                    &unchanged)) {
        cache_valid_ = false;
        return false;
    }
    cached_stamp_ = stamp;
    if (unchanged) {
        size_ = text_size;  // the length of the text the cache holds, as before the read
        return true;
    }
    ut_free(file_bytes_);
    file_bytes_ = bytes;
    file_bytes_length_ = count;
    cache_holds_file_bytes_ = false;
    if (!reread) return true;
    // The cache decodes a copy: the rewrite needs the bytes as they are on disk.
    char* copy = nullptr;
    if (count != 0) {
        copy = static_cast<char*>(ut_alloc(static_cast<unsigned>(count + 1)));
        if (copy == nullptr) {
            cache_valid_ = false;
            errno = ENOMEM;
            return false;
        }
        std::memcpy(copy, bytes, static_cast<size_t>(count));
    }
    journal_error_ = 0;
    unsigned long length = 0;
    char* text = decode_file_bytes(copy, count, &length);
    take_text_nolock(text, length);
    cache_valid_ = true;
    cache_holds_file_bytes_ = !cache_incomplete_;
    return true;
}

unsigned char c_cfg_inifile_base::write_cache_nolock() {
    if (!open_for_writing()) return 0;
    const RewriteTurn turn(fd_);
    if (!turn.held() || !read_for_change_nolock(false)) return 0;
    return rewrite_nolock();
}

unsigned char c_cfg_inifile_base::rewrite_nolock() {
    if (cache_incomplete_) {
        cache_valid_ = false;
        errno = journal_error_ != 0 ? journal_error_ : EIO;
        return 0;
    }
    while (max_sections_ != 0 && section_count_ > max_sections_)
        delete_node(ring_->next);

    char* bytes = nullptr;
    unsigned length = 0;
    if (!build_file_bytes(bytes, length)) {
        cache_valid_ = false;
        return 0;
    }
    if (!replace_file_text(bytes, length)) {
        ut_free(bytes);
        cache_valid_ = false;
        return 0;
    }
    // The bytes written are the file's now, and the cache holds their sections.
    ut_free(file_bytes_);
    file_bytes_ = bytes;
    file_bytes_length_ = length;
    cache_holds_file_bytes_ = true;
    size_ = length;
    a_cfg_file_stamp stamp;
    if (read_stamp(stamp)) cached_stamp_ = stamp;
    return 1;
}

bool c_cfg_inifile_base::replace_file_text(const char* bytes, unsigned length) {
    const int64_t old_length = file_bytes_length_;
    const int64_t common = std::min<int64_t>(length, old_length);
    const int64_t offset = common == 0 ? 0 : std::mismatch(bytes, bytes + common, file_bytes_).first - bytes;
    // Only the bytes from the first change on are written; a write that would
    // reach past the file-size limit is refused before anything changes (the
    // journal checks its own size). Cutting a file shorter writes nothing.
    if (offset < length && length > process_file_size_limit()) {
        errno = EFBIG;
        return false;
    }
    c_cfg_rollback_journal journal = rollback_journal();
    const e_cfg_journal_save saved = journal.save(fd_, file_bytes_, old_length, offset, bytes, length);
    if (saved == e_cfg_journal_save::FAILED) return false;
    const bool journaled = saved == e_cfg_journal_save::SAVED;
    // Readers are kept from the file from here until its journal is made
    // invalid (they read the journal meanwhile: see ini_journal.h). When they
    // keep the change lock too long, nothing has changed yet.
    const ChangeLockHold changing(fd_, e_change_lock::EXCLUSIVE);
    if (!changing.held()) {
        if (journaled) keeping_errno([&] { journal.remove(); });
        return false;
    }

    // With the blocks reserved for a longer text, a full disk or a quota
    // fails here, before a byte has changed.
    if (length > old_length && _posix_fallocate(fd_, old_length, length - old_length) != 0) {
        keeping_errno([&] {
            if (journaled) {
                journal.undo(fd_);
            } else {
                cfg_ftruncate(static_cast<uint64_t>(old_length));
            }
        });
        return false;
    }
    const bool in_place = cfg_lseek(offset, SEEK_SET) == offset &&
                          _posix_write_all(fd_, bytes + offset, static_cast<unsigned>(length - offset)) &&
                          cfg_ftruncate(length) == 0 && _posix_fsync(fd_) == 0 && (!journaled || journal.remove());
    if (in_place) return true;
    if (journaled) keeping_errno([&] { journal.undo(fd_); });
    return false;
}
