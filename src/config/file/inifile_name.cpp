// The INI file object's name: resolving it through the product's file
// locators, and building and destroying the object.
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "config/file/inifile.h"
#include "config/journal/ini_journal.h"
#include "config/journal/ini_journal_name.h"
#include "core/buffer_sizes.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/lsuserdir.h"
#include "files/wlangnam.h"

namespace {

// True when name is a regular file that opens for reading as it stands
// (checked before it is opened: core/posix/open_regular.h).
bool opens_for_reading(const char* name) {
    const int fd = _posix_open_regular(name, O_RDONLY);
    if (fd == -1) return false;
    _posix_close(fd);
    return true;
}

// Where the locators place or find name, in (out, INI_LOCATED_NAME_SIZE); ""
// when none of them gives a path.
void locate_ini_name(const char* name, unsigned skip_ini_location, e_cfg_ds_dir kind, char* out) {
    const bool product_only = kind == CFG_DS_DIR_PRODUCT;
    const unsigned per_user = kind == CFG_DS_DIR_INI_PER_USER;
    out[0] = '\0';
    if (!skip_ini_location && !product_only) LS_QualifyIniFile(name, per_user, out, INI_LOCATED_NAME_SIZE);
    if (out[0] == '\0') {
        LS_QualifyKorvaFile(LS_KIND_INI, name, out, INI_LOCATED_NAME_SIZE, defaultQualifyCB);
        errno = 0;
    }
    if (out[0] != '\0') return;
    if (product_only || LS_PlaceIniFile(name, per_user, out, INI_LOCATED_NAME_SIZE) == 0) {
        LS_PlaceKorvaFile(name, out, INI_LOCATED_NAME_SIZE);
    }
}

// The resolved name of name in a new ut_alloc block; NULL (errno ENOMEM or
// EINVAL) when it cannot be allocated or name is NULL. A name that opens for
// reading, or is fully qualified, is kept whole; a fully qualified name is
// not opened to tell.
char* resolve_ini_name(const char* name, unsigned skip_ini_location, unsigned qualify, e_cfg_ds_dir kind) {
    if (name == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    if (!qualify || IsFullyQualifiedPathname(name) || opens_for_reading(name)) return ut_strdup(name);
    char located[INI_LOCATED_NAME_SIZE];
    locate_ini_name(name, skip_ini_location, kind, located);
    return ut_strdup(located);
}

}  // namespace

c_cfg_inifile_base::c_cfg_inifile_base(const char* name, unsigned skip_ini_location, unsigned long max_sections,
                                       unsigned qualify, e_cfg_ds_dir kind, unsigned fileops_value, unsigned encrypt,
                                       char comment)
    : c_cfg_fileops(fileops_value),
      ring_(nullptr),
      section_count_(0),
      resolved_name_(nullptr),
      real_name_(nullptr),
      cached_stamp_{},
      cache_valid_(false),
      cache_incomplete_(false),
      file_bytes_(nullptr),
      file_bytes_length_(0),
      cache_holds_file_bytes_(false),
      max_sections_(max_sections),
      encrypt_on_write_(encrypt),
      fallback_to_user_data_(0),
      comment_char_(comment),
      journal_error_(0) {
    if (name != nullptr) adopt_resolved_name(resolve_ini_name(name, skip_ini_location, qualify, kind));
}

c_cfg_inifile_base::c_cfg_inifile_base(int folder_fd, const char* name, unsigned long max_sections, unsigned encrypt,
                                       char comment)
    : c_cfg_inifile_base(nullptr, 0, max_sections, 0, CFG_DS_DIR_INI, 0, encrypt, comment) {
    folder_fd_ = _posix_openat(folder_fd, ".", O_PATH | O_DIRECTORY, 0);
    if (name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr) resolved_name_ = ut_strdup(name);
}

c_cfg_inifile_base::~c_cfg_inifile_base() {
    cache_fini();
    ut_free(resolved_name_);
    ut_free(real_name_);
}

unsigned char c_cfg_inifile_base::set_filename(const char* name, unsigned skip_ini_location, unsigned qualify,
                                               e_cfg_ds_dir kind) {
    return adopt_resolved_name(resolve_ini_name(name, skip_ini_location, qualify, kind)) && resolved_name_ != nullptr
               ? 1
               : 0;
}

bool c_cfg_inifile_base::adopt_resolved_name(char* name) {
    ut_free(resolved_name_);
    ut_free(real_name_);
    resolved_name_ = name;
    real_name_ = name == nullptr ? nullptr : resolve_ini_links(name);
    if (folder_fd_ >= 0) _posix_close(folder_fd_);
    folder_fd_ = AT_FDCWD;
    return name == nullptr || real_name_ != nullptr;
}

c_cfg_rollback_journal c_cfg_inifile_base::rollback_journal() const {
    if (folder_fd_ == AT_FDCWD) return c_cfg_rollback_journal(resolved_name_, real_name_);
    return c_cfg_rollback_journal(folder_fd_, resolved_name_);
}

const char* c_cfg_inifile_base::full_filename() { return resolved_name_; }

void c_cfg_inifile_base::mutexGet() {}

void c_cfg_inifile_base::mutexGive() {}
