// The INI file object's section operations and the rewrite of the whole file
// from its cache.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>

#include "config/inicrypt.h"
#include "config/inifile.h"
#include "config/ini_write.h"
#include "core/utmem.h"
#include "core/utstring.h"

namespace {

// encryptIniFile's flags for a file bound to no host and no user.
constexpr unsigned char UNBOUND_ENVELOPE = 1;

// The encrypted form of (text, length) in a new ut_alloc block (out, out_length).
// False with errno EOVERFLOW (no size can be given) or ENOMEM.
bool encrypt_text(const char* text, unsigned length, char*& out, unsigned& out_length) {
    // With a null out and a capacity of 0, encryptIniFile only reports the needed size. It leaves
    // that size 0 when the size would reach 4 GiB.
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
    // out_length goes in as the block's capacity and comes back as the bytes written.
    if (encryptIniFile(text, length, out, &out_length, UNBOUND_ENVELOPE) == 0) {
        ut_free(out);
        out = nullptr;
        errno = EOVERFLOW;
        return false;
    }
    return true;
}

}  // namespace

// The caller gets a clone, not the cached section. The caller owns it and frees it through
// delete_section_object.
c_cfg_section* c_cfg_inifile_base::read_section(const char* name) {
    HookHold hold(*this);
    validate_cache();
    const a_cfg_section_node* node = find_node(name);
    return node == nullptr ? nullptr : node->section->clone();
}

void c_cfg_inifile_base::delete_section_object(c_cfg_section* section) { delete section; }

c_cfg_name_list* c_cfg_inifile_base::list_sections() {
    HookHold hold(*this);
    validate_cache();
    return list_sections_from_cache();
}

// The cache takes a clone, never the caller's object. Any section of the same name is removed
// first, so the name appears once.
unsigned char c_cfg_inifile_base::write_section(c_cfg_section* section) {
    HookHold hold(*this);
    if (section == nullptr) {
        errno = EINVAL;
        return 0;
    }
    if (!open_for_writing()) return 0;
    c_cfg_section* copy = section->clone();
    if (copy == nullptr) {
        errno = ENOMEM;
        return 0;
    }
    remove_from_cache(copy->get_name());
    // The old section is already gone from the cache, so on failure the cache is marked invalid.
    if (!append_to_cache(copy)) {
        delete copy;
        cache_valid_ = false;
        errno = ENOMEM;
        return 0;
    }
    return write_cache_nolock();
}

unsigned char c_cfg_inifile_base::delete_section(const char* name) {
    HookHold hold(*this);
    // ENOENT when the name is not in the cache. Otherwise the file is rewritten from the cache
    // without that section.
    if (find_node(name) == nullptr) {
        errno = ENOENT;
        return 0;
    }
    if (!open_for_writing()) return 0;
    remove_from_cache(name);
    return write_cache_nolock();
}

unsigned char c_cfg_inifile_base::write_cache() {
    HookHold hold(*this);
    return write_cache_nolock();
}

bool c_cfg_inifile_base::open_for_writing() {
    // The descriptor must be open and not read-only, so write-only and read-write modes both pass.
    if (fd_ == -1 || (open_flags_ & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return false;
    }
    return true;
}

bool c_cfg_inifile_base::build_file_bytes(char*& out, unsigned& length) {
    UTString text;
    if (ring_ != nullptr) {
        uint64_t total = 0;
        for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next)
            total += static_cast<uint64_t>(node->section->get_size_in_file());
        // The sizes are summed in 64 bits and checked against 4 GiB before the one reserve.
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
    }
    length = text.length();
    // The steal may give no block for an empty text. That case is handled below for the plain
    // path.
    char* plain = text.steal();
    if (encrypt_on_write_) {
        // length goes in by value as the plain length and comes back by reference as the encrypted
        // length.
        const bool encrypted = encrypt_text(plain, length, out, length);
        ut_free(plain);
        return encrypted;
    }
    if (plain == nullptr) {
        // A one-byte block gives massage_outbound_data and the caller a block to free even for
        // empty text.
        plain = static_cast<char*>(ut_alloc(1));
        if (plain == nullptr) {
            errno = ENOMEM;
            return false;
        }
    }
    // A zero from massage_outbound_data cancels the rewrite with ECANCELED.
    if (massage_outbound_data(plain, length) == 0) {
        ut_free(plain);
        errno = ECANCELED;
        return false;
    }
    out = plain;
    return true;
}

unsigned char c_cfg_inifile_base::write_cache_nolock() {
    if (!open_for_writing()) return 0;
    // A cache that was not read whole is never written out, since the rewrite replaces the whole
    // file with the cache.
    if (cache_incomplete_) {
        cache_valid_ = false;
        errno = EIO;
        return 0;
    }
    // The first node after ring_ is removed until the count fits max_sections_. A max_sections_ of
    // 0 means no limit.
    while (max_sections_ != 0 && section_count_ > max_sections_)
        delete_node(ring_->next);

    char* bytes = nullptr;
    unsigned length = 0;
    if (!build_file_bytes(bytes, length)) {
        cache_valid_ = false;
        return 0;
    }
    // The bytes are built before the truncate, so a failed build leaves the file untouched.
    if (cfg_lseek(0, SEEK_SET) != 0 || cfg_ftruncate(0) != 0) {
        ut_free(bytes);
        cache_valid_ = false;
        return 0;
    }
    const int written = cfg_write(bytes, length);
    ut_free(bytes);
    // A short write has no errno of its own, so it reports EIO.
    if (written < 0 || static_cast<unsigned>(written) != length) {
        // The file now holds part of the new text: the next refresh reads what it holds.
        if (written >= 0) errno = EIO;
        cache_valid_ = false;
        return 0;
    }
    // Records the written length and whether it went out plain. The stamp is refreshed only when
    // it can be read.
    size_ = length;
    rewrote_plain_ = !encrypt_on_write_;
    a_cfg_file_stamp stamp;
    if (read_stamp(stamp)) cached_stamp_ = stamp;
    return 1;
}
