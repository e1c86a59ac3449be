// The INI file object's section operations: reading, listing, replacing and
// deleting sections.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>

#include "config/file/inifile.h"
#include "core/posix/change_lock.h"
#include "core/utmem.h"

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

unsigned char c_cfg_inifile_base::write_section(c_cfg_section* section) {
    HookHold hold(*this);
    if (section == nullptr) {
        errno = EINVAL;
        return 0;
    }
    if (!open_for_writing()) return 0;
    // The change goes onto the file's sections as they are now: another object,
    // of this process or another, may have rewritten the file since the cache
    // was filled. No other change of the file runs until this one is done.
    const RewriteTurn turn(fd_);
    if (!turn.held() || !read_for_change_nolock(true) || !cache_copy_nolock(section)) return 0;
    return rewrite_nolock();
}

unsigned char c_cfg_inifile_base::cache_section(c_cfg_section* section) {
    HookHold hold(*this);
    if (section == nullptr) {
        errno = EINVAL;
        return 0;
    }
    if (!open_for_writing()) return 0;
    return cache_copy_nolock(section) ? 1 : 0;
}

bool c_cfg_inifile_base::cache_copy_nolock(c_cfg_section* section) {
    c_cfg_section* copy = section->clone();
    if (copy == nullptr) {
        errno = ENOMEM;
        return false;
    }
    remove_from_cache(copy->get_name());
    if (!append_to_cache(copy)) {
        cache_valid_ = false;
        return false;
    }
    return true;
}

unsigned char c_cfg_inifile_base::delete_section(const char* name) {
    HookHold hold(*this);
    if (!open_for_writing()) {
        if (find_node(name) == nullptr) errno = ENOENT;
        return 0;
    }
    const RewriteTurn turn(fd_);  // as in write_section
    if (!turn.held() || !read_for_change_nolock(true)) return 0;
    if (find_node(name) == nullptr) {
        errno = ENOENT;
        return 0;
    }
    remove_from_cache(name);
    return rewrite_nolock();
}

unsigned char c_cfg_inifile_base::write_cache() {
    HookHold hold(*this);
    return write_cache_nolock();
}

bool c_cfg_inifile_base::open_for_writing() {
    if (fd_ == -1 || (open_flags_ & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return false;
    }
    return true;
}
