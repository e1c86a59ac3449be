// The INI file object's section cache: filling it from the file, trusting it
// while the file's stamp is unchanged, and looking sections up in it.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>

#include "config/file/inifile.h"
#include "config/journal/ini_journal.h"
#include "config/text/ini_section_builder.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixlocks.h"
#include "core/stricmp.h"
#include "core/utmem.h"
#include "core/utstring.h"

namespace {

// A refresh reads a file that keeps changing under it at most this many times.
constexpr int REFRESH_PASSES = 10;

// Deletes a section the cache has no node for. Returns false with errno ENOMEM.
bool no_node_for(c_cfg_section* section) {
    delete section;
    errno = ENOMEM;
    return false;
}

}  // namespace

// Hands each section the parse builds on to the cache of one file object.
class c_cfg_cache_filler : public c_cfg_section_builder {
public:
    explicit c_cfg_cache_filler(c_cfg_inifile_base& file) : file_(file) {}

protected:
    bool take_section(c_cfg_section* section) override { return file_.append_to_cache(section); }

private:
    c_cfg_inifile_base& file_;
};

void* a_cfg_section_node::operator new(std::size_t size) noexcept { return ut_alloc(static_cast<unsigned>(size)); }

void a_cfg_section_node::operator delete(void* block) noexcept { ut_free(block); }

bool c_cfg_inifile_base::append_to_cache(c_cfg_section* section) {
    cache_holds_file_bytes_ = false;
    if (ring_ == nullptr) {
        ring_ = new a_cfg_section_node{nullptr, nullptr, nullptr};
        if (ring_ == nullptr) return no_node_for(section);
        ring_->next = ring_;
        ring_->prev = ring_;
    }
    a_cfg_section_node* node = new a_cfg_section_node{section, ring_, ring_->prev};
    if (node == nullptr) return no_node_for(section);
    ring_->prev->next = node;
    ring_->prev = node;
    ++section_count_;
    return true;
}

char* c_cfg_inifile_base::read_current_text(unsigned long* length) {
    // A complete journal means the file may hold part of a rewrite: its old
    // text is what the file holds for every reader. A journal that cannot be
    // read leaves that unknown: the read fails. How readers and changes keep
    // apart is stated in ini_journal.h (Readers).
    journal_error_ = 0;
    // A descriptor open for writing only reads nothing, as read_file finds.
    if ((open_flags_ & O_ACCMODE) == O_WRONLY) return read_file(length);
    const InodeMutexHold no_rewrite_meanwhile(fd_);  // by another thread of this process
    c_cfg_rollback_journal journal = rollback_journal();
    ChangeLockPatience patience;
    while (no_rewrite_meanwhile.held()) {
        const ChangeLockHold no_change_meanwhile(fd_, e_change_lock::SHARED);
        const bool held = no_change_meanwhile.held();
        if (!held && errno != EAGAIN) break;
        int64_t count = 0;
        char* old_bytes = journal.old_bytes(fd_, held, &count);
        if (old_bytes != nullptr) return decode_file_bytes(old_bytes, count, length);
        if (errno != ENOENT) break;
        if (held) return read_file(length);
        if (!patience.pause()) {
            errno = EAGAIN;
            break;
        }
    }
    journal_error_ = errno;
    return nullptr;
}

void c_cfg_inifile_base::fill_cache() {
    unsigned long length = 0;
    char* text = read_current_text(&length);
    fill_cache_from(text, length);
}

void c_cfg_inifile_base::fill_cache_from(char* text, unsigned long length) {
    cache_clear();
    if (text == nullptr) {
        // Only an empty file gives no text and loses nothing.
        cache_incomplete_ = size_ != 0 || journal_error_ != 0;
        return;
    }
    c_cfg_cache_filler filler(*this);
    cache_incomplete_ = parse_ini_text(text, length, comment_char_, filler) == 0;
    ut_free(text);
}

void c_cfg_inifile_base::cache_clear() {
    cache_holds_file_bytes_ = false;
    if (ring_ == nullptr) return;
    a_cfg_section_node* node = ring_->next;
    while (node != ring_) {
        a_cfg_section_node* next = node->next;
        delete node->section;
        delete node;
        node = next;
    }
    delete ring_;
    ring_ = nullptr;
    section_count_ = 0;
}

void c_cfg_inifile_base::cache_fini() {
    cache_clear();
    ut_free(file_bytes_);
    file_bytes_ = nullptr;
    file_bytes_length_ = 0;
    cached_stamp_ = {};
    cache_valid_ = false;
}

bool c_cfg_inifile_base::read_stamp(a_cfg_file_stamp& stamp) {
    a_posix_statbuf status;
    if (cfg_fstat(&status) != 0) return false;
    stamp = {status.modification_time, status.modification_nanoseconds, status.size, status.device, status.inode};
    return true;
}

void c_cfg_inifile_base::validate_cache() {
    a_cfg_file_stamp stamp;
    if (cache_valid_ && read_stamp(stamp) && stamp == cached_stamp_) return;
    for (int pass = 1; pass <= REFRESH_PASSES; ++pass) {
        cache_valid_ = false;
        cache_clear();
        if (fd_ == -1) {
            cache_incomplete_ = true;
            continue;
        }
        if (!read_stamp(stamp)) {
            cached_stamp_ = {};
            cache_incomplete_ = true;
            continue;
        }
        fill_cache();
        cached_stamp_ = stamp;
        cache_valid_ = true;
        if (pass == REFRESH_PASSES || journal_error_ != 0) break;
        if (read_stamp(stamp) && stamp == cached_stamp_) return;
    }
    cache_valid_ = false;
}

void c_cfg_inifile_base::take_text_nolock(char* text, unsigned long length) {
    UTString cached;
    const bool unchanged = text != nullptr && cache_valid_ && !cache_incomplete_ && build_cache_text(cached) &&
                           cached.length() == length && (length == 0 || std::memcmp(cached.c_str(), text, length) == 0);
    if (unchanged)
        ut_free(text);
    else
        fill_cache_from(text, length);
}

void c_cfg_inifile_base::cache_init() {
    if (fd_ == -1) return;
    a_cfg_file_stamp stamp;
    if (!read_stamp(stamp)) {
        cached_stamp_ = {};
        cache_valid_ = false;
        return;
    }
    if (cache_valid_ && stamp == cached_stamp_) return;
    fill_cache();
    cached_stamp_ = stamp;
    cache_valid_ = journal_error_ == 0;
}

a_cfg_section_node* c_cfg_inifile_base::find_node(const char* name) const {
    if (ring_ == nullptr) return nullptr;
    return find_node_from(ring_->next, name);
}

a_cfg_section_node* c_cfg_inifile_base::find_node_from(a_cfg_section_node* start, const char* name) const {
    if (name == nullptr) return nullptr;
    for (a_cfg_section_node* node = start; node != ring_; node = node->next) {
        const char* section_name = node->section->get_name();
        if (section_name != nullptr && stricmp(section_name, name) == 0) return node;
    }
    return nullptr;
}

c_cfg_section_iter* c_cfg_inifile_base::find_section_in_cache(const char* name) {
    a_cfg_section_node* node = find_node(name);
    if (node == nullptr) return nullptr;
    return new (std::nothrow) c_cfg_section_iter{ring_, node};
}

c_cfg_name_list* c_cfg_inifile_base::list_sections_from_cache() {
    c_cfg_name_list* names = new c_cfg_name_list;
    if (names == nullptr || ring_ == nullptr) return names;
    for (a_cfg_section_node* node = ring_->next; node != ring_; node = node->next) {
        const char* section_name = node->section->get_name();
        if (section_name == nullptr) continue;
        c_cfg_name* name = make_name(section_name);
        if (name != nullptr) names->append(name);
    }
    return names;
}

void c_cfg_inifile_base::delete_node(a_cfg_section_node* node) {
    cache_holds_file_bytes_ = false;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node->section;
    delete node;
    --section_count_;
}

void c_cfg_inifile_base::remove_from_cache(const char* name) {
    for (a_cfg_section_node* node = find_node(name); node != nullptr;) {
        a_cfg_section_node* next = node->next;
        delete_node(node);
        node = find_node_from(next, name);
    }
}
