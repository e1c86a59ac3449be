// The INI file object's opens, its whole-file lock and its close.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "collate/utcollation.h"
#include "config/file/inifile.h"
#include "config/journal/ini_journal.h"
#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/lsuserdir.h"

namespace {

// Every INI file is created with this mode (less the umask).
constexpr int INI_FILE_MODE = 0660;

// Share modes of the retrying opens: the whole-file write lock for a read-write
// open, the shared read lock for a read-only one.
constexpr int SHARE_WRITE_LOCK = 0x10;
constexpr int SHARE_READ_LOCK = 0x20;

// True when _posix_sopen took the whole-file write lock for an open with these
// flags. O_TRUNC is not passed on to it: the object empties the file itself,
// as open_truncate (inifile.h) says.
bool holds_write_lock(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

}  // namespace

// Each open calls this first, so an object that already holds a descriptor refuses a second open
// with EBUSY and keeps the one it has.
bool c_cfg_inifile_base::ready_to_open() {
    if (fd_ == -1) return true;
    errno = EBUSY;
    return false;
}

// The rewrite turn is taken before the file is emptied or read, so the file is emptied first and
// the cache is then filled from the emptied file. read_for_change_nolock(true) first rolls back
// any journal left by a stopped rewrite. Any failed step closes the descriptor, with the failure's
// errno kept.
bool c_cfg_inifile_base::settle_and_read_nolock(bool empty_the_file) {
    const RewriteTurn turn(fd_);
    if (turn.held() && (!empty_the_file || empty_file_nolock()) && read_for_change_nolock(true)) return true;
    close_after_failure_nolock();
    return false;
}

// The truncate runs under the exclusive change lock so that readers never see the file
// half-emptied. An already empty file is not truncated, but its journal is still dropped.
bool c_cfg_inifile_base::empty_file_nolock() {
    c_cfg_rollback_journal journal = rollback_journal();
    const ChangeLockHold changing(fd_, e_change_lock::EXCLUSIVE);
    a_posix_statbuf status;
    if (!changing.held() || cfg_fstat(&status) != 0 || (status.size != 0 && cfg_ftruncate(0) != 0)) return false;
    size_ = 0;
    // The journal goes only once the file is emptied: see open_truncate (inifile.h).
    return journal.drop(fd_);
}

// cache_init records a journal it could not read in journal_error_ rather than failing. That is
// turned into a failed open here, with the journal's errno, so no descriptor stays open on an
// unknown text.
unsigned char c_cfg_inifile_base::init_cache_after_open_nolock() {
    cache_init();
    if (journal_error_ == 0) return 1;
    errno = journal_error_;
    return close_after_failure_nolock();
}

// Only an open that holds the write lock may roll back a journal or empty the file. Any other open
// only fills the cache, reading old bytes from a journal when there is one.
unsigned char c_cfg_inifile_base::refresh_after_open_nolock(bool write_locked, bool empty_the_file) {
    if (!write_locked) return init_cache_after_open_nolock();
    return settle_and_read_nolock(empty_the_file) ? 1 : 0;
}

// Returns 0 so that callers can return it directly. The errno left by the failure survives the
// close.
unsigned char c_cfg_inifile_base::close_after_failure_nolock() {
    keeping_errno([&] { cfg_close(); });
    return 0;
}

// With length 0, lockf locks from the current offset to the end of the file and beyond. Straight
// after an open the offset is 0, so the whole file is locked. F_LOCK blocks until the lock is
// free.
unsigned char c_cfg_inifile_base::lock_and_refresh_nolock(bool empty_the_file) {
    if (cfg_lockf(F_LOCK, 0) != 0) return close_after_failure_nolock();
    return settle_and_read_nolock(empty_the_file) ? 1 : 0;
}

unsigned char c_cfg_inifile_base::open() {
    HookHold hold(*this);
    if (!ready_to_open()) return 0;
    if (cfg_open(resolved_name_, O_RDWR | O_CREAT, INI_FILE_MODE)) return lock_and_refresh_nolock(false);
    if (!fallback_to_user_data_) return 0;
    return open_fallback_nolock();
}

unsigned char c_cfg_inifile_base::open_no_create() {
    HookHold hold(*this);
    if (!ready_to_open() || !cfg_open(resolved_name_, O_RDWR, INI_FILE_MODE)) return 0;
    return lock_and_refresh_nolock(false);
}

unsigned char c_cfg_inifile_base::open_truncate() {
    HookHold hold(*this);
    if (!ready_to_open() || !cfg_open(resolved_name_, O_RDWR | O_CREAT, INI_FILE_MODE)) return 0;
    return lock_and_refresh_nolock(true);
}

unsigned char c_cfg_inifile_base::open_read_only() {
    HookHold hold(*this);
    if (!ready_to_open() || !cfg_open(resolved_name_, O_RDONLY, INI_FILE_MODE)) return 0;
    return init_cache_after_open_nolock();
}

// Takes neither the hooks nor a lock, so the cache is only filled, not settled against a journal.
unsigned char c_cfg_inifile_base::open(int flags) {
    if (!ready_to_open()) return 0;
    // A file is emptied only under the lock: see open_truncate (inifile.h).
    if ((flags & O_TRUNC) != 0) {
        errno = EINVAL;
        return 0;
    }
    if (!cfg_open(resolved_name_, flags, INI_FILE_MODE)) return 0;
    return init_cache_after_open_nolock();
}

// O_TRUNC is removed from the flags passed to the open and handled afterwards by emptying the file
// under the rewrite turn.
unsigned char c_cfg_inifile_base::openex(int flags, int share) {
    if (!ready_to_open() || !cfg_openex(resolved_name_, flags & ~O_TRUNC, share, INI_FILE_MODE)) return 0;
    return refresh_after_open_nolock(holds_write_lock(flags), (flags & O_TRUNC) != 0);
}

// Reads the named file read-only into the cache, then moves the object to a file of the same name
// in the user app-data folder. It creates and locks that file and writes the cached sections to
// it. The object keeps the new name even if a later step fails.
unsigned char c_cfg_inifile_base::open_fallback_nolock() {
    if (!cfg_open(resolved_name_, O_RDONLY, 0)) return 0;
    cache_init();
    validate_cache();
    cfg_close();

    CaseIgnoringOSCollation collation;
    char path[PATH_BUFFER_SIZE];
    char file_name[PATH_BUFFER_SIZE];
    errno = 0;
    if (!LS_GetKorvaUserAppDataPath(path, sizeof path, 1) ||
        GetFilename(collation, resolved_name_, file_name, sizeof file_name) == nullptr ||
        !ut_strcat(path, sizeof path, "/") || !ut_strcat(path, sizeof path, file_name)) {
        // ENAMETOOLONG is reported only when no helper set errno itself.
        if (errno == 0) errno = ENAMETOOLONG;
        return 0;
    }
    char* copy_name = ut_strdup(path);
    if (copy_name == nullptr || !adopt_resolved_name(copy_name)) {
        errno = ENOMEM;
        return 0;
    }

    if (!cfg_open(resolved_name_, O_RDWR | O_CREAT, INI_FILE_MODE)) return 0;
    if (cfg_lockf(F_LOCK, 0) != 0) return close_after_failure_nolock();
    if (write_cache_nolock()) return 1;
    return close_after_failure_nolock();
}

// errno starts as EINVAL, so tries == 0 returns 0 with EINVAL. Attempts are one second apart: 3
// tries can sleep for 2 seconds in all. keeping_errno keeps the open's errno across FileExists, so
// a stop for a missing file reports why the open failed.
unsigned char c_cfg_inifile_base::open_retry_nolock(unsigned long tries, int flags, int share, bool stop_early,
                                                    unsigned stop_if_missing) {
    errno = EINVAL;
    for (unsigned long attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0) _posix_sleep(1);
        if (cfg_openex(resolved_name_, flags & ~O_TRUNC, share, INI_FILE_MODE)) {
            return refresh_after_open_nolock(holds_write_lock(flags), (flags & O_TRUNC) != 0);
        }
        if (!stop_early) continue;
        const bool missing = stop_if_missing && keeping_errno([&] { return !FileExists(resolved_name_); });
        if (resolved_name_ == nullptr || missing) return 0;
    }
    return 0;
}

unsigned char c_cfg_inifile_base::open_retry(unsigned long tries, unsigned stop_if_missing) {
    HookHold hold(*this);
    if (!ready_to_open()) return 0;
    return open_retry_nolock(tries, O_RDWR | O_CREAT, SHARE_WRITE_LOCK, true, stop_if_missing);
}

unsigned char c_cfg_inifile_base::open_read_only_retry(unsigned long tries, unsigned stop_if_missing) {
    HookHold hold(*this);
    if (!ready_to_open()) return 0;
    return open_retry_nolock(tries, O_RDONLY, SHARE_READ_LOCK, true, stop_if_missing);
}

unsigned char c_cfg_inifile_base::open_no_create_retry(unsigned long tries) {
    HookHold hold(*this);
    if (!ready_to_open()) return 0;
    return open_retry_nolock(tries, O_RDWR, SHARE_WRITE_LOCK, false, 0);
}

unsigned char c_cfg_inifile_base::open_truncate_retry(unsigned long tries) {
    HookHold hold(*this);
    if (!ready_to_open()) return 0;
    return open_retry_nolock(tries, O_RDWR | O_CREAT | O_TRUNC, SHARE_WRITE_LOCK, false, 0);
}

// A lock that fails closes the file, so no unlocked descriptor is left behind for a change.
unsigned char c_cfg_inifile_base::lock() {
    // The caller holds the hooks (see inifile.h): close() would take them again.
    if (cfg_lockf(F_LOCK, 0) == 0) return 1;
    return close_after_failure_nolock();
}

void c_cfg_inifile_base::close() {
    HookHold hold(*this);
    cfg_close();
}
