#include "inst_inifile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/keep_errno.h"
#include "core/posix/posixio.h"
#include "lock_wait.h"

namespace {

// The share mode of a read-only open that takes the whole-file read lock.
constexpr int SHARE_READ_LOCK = 0x20;

// Never through a link: the file at the name itself is held and checked.
constexpr int OPEN_FLAGS = O_NOFOLLOW;

// What installed.ini must be besides a regular file: a second name may stand
// outside the root, for a file the root's owner may not read or change.
constexpr a_posix_file_checks INSTALLED_INI_CHECKS = {.one_name = true};

}  // namespace

c_inst_inifile::c_inst_inifile(const char* name)
    : c_cfg_inifile(name, /*skip_ini_location=*/1, /*max_sections=*/0, /*qualify=*/1, CFG_DS_DIR_PRODUCT,
                    /*fileops_value=*/0, /*encrypt=*/0, /*comment=*/'\0'),
      path_(nullptr) {
    open_checks_ = INSTALLED_INI_CHECKS;
}

c_inst_inifile::c_inst_inifile(int folder_fd, const char* name, const char* path)
    : c_cfg_inifile(folder_fd, name, /*max_sections=*/0, /*encrypt=*/0, /*comment=*/'\0'), path_(path) {
    open_checks_ = INSTALLED_INI_CHECKS;
}

const char* c_inst_inifile::full_filename() { return path_ != nullptr ? path_ : c_cfg_inifile::full_filename(); }

bool c_inst_inifile::open_regular_file_nolock(int flags) {
    return (flags & O_ACCMODE) == O_RDONLY ? openex(flags, SHARE_READ_LOCK) : c_cfg_inifile::open(flags);
}

unsigned char c_inst_inifile::open() {
    mutexGet();
    bool opened = open_regular_file_nolock(O_RDONLY | OPEN_FLAGS);
    mutexGive();
    return opened ? 1 : 0;
}

unsigned char c_inst_inifile::open_for_rewrite() {
    mutexGet();
    bool opened = open_regular_file_nolock(O_RDWR | O_CREAT | OPEN_FLAGS);
    mutexGive();
    // The refresh read the file from the start; the lock covers it from 0 on.
    if (!opened) return 0;
    if (cfg_lseek(0, SEEK_SET) != 0 || wait_for_lock([&] { return cfg_lockf(F_TLOCK, 0); }) != 0) {
        keeping_errno([&] { close(); });
        return 0;
    }
    return 1;
}

void c_inst_inifile::clear_sections() {
    mutexGet();
    cache_fini();
    mutexGive();
}

unsigned char c_inst_inifile::set_mode(mode_t mode) {
    mutexGet();
    a_posix_statbuf status;
    bool set = cfg_fstat(&status) == 0 && ((status.mode & 07777) == mode || _posix_fchmod(fd_, mode) == 0);
    mutexGive();
    return set ? 1 : 0;
}

void c_inst_inifile::mutexGet() { _lwp_mutex_lock(&mutex_); }

void c_inst_inifile::mutexGive() { _lwp_mutex_unlock(&mutex_); }
