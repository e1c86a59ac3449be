// installed.ini as pagegen opens it: an INI file object whose operations
// are serialised by a non-recursive mutex of its own, that opens regular
// files with one name only, checked before they are opened, and that
// replaces the file's sections in one rewrite.
#pragma once

#include <sys/types.h>

#include "config/file/inifile.h"
#include "platform/lwp_mutex.h"

class c_inst_inifile : public c_cfg_inifile {
public:
    // The object on name: used unchanged when it is absolute or names a
    // file that opens for reading (a FIFO there is not waited on), else
    // placed by the product file locators. No file stays open.
    explicit c_inst_inifile(const char* name);

    // The object on the file name in the folder open on folder_fd, reached
    // from that descriptor, nothing resolved (see c_cfg_inifile_base);
    // full_filename gives path, the caller's, which must outlive the object.
    c_inst_inifile(int folder_fd, const char* name, const char* path);

    // The path the file goes by: the one given with its folder, else the
    // resolved name.
    const char* full_filename() override;

    // Opens the file for reading only when a regular file with one name stands
    // at the name, held and checked before it is opened through that very
    // descriptor (core/posix/open_regular.h: a symbolic link, a FIFO or a
    // device is never opened), then takes the whole-file read lock (failing at
    // once, EAGAIN, while another process writes). The cache is refreshed (a
    // rewrite stopped part-way reads as its old text). Returns 1; 0 with
    // errno and nothing held: EBUSY when open already, ELOOP for a symbolic
    // link, EISDIR for a folder, EINVAL for any other file that is not
    // regular, EMLINK for a file with more than one name (a hard link), else
    // the failing call's.
    unsigned char open() override;

    // As open, read-write, creating the file (with the mode inifile.h gives), and
    // waiting for the whole-file write lock, which covers the file from byte
    // 0 on, as long as lock_wait.h says (LOCK_HELD_ELSEWHERE after that).
    unsigned char open_for_rewrite();

    // Empties the cache of the open file, to be refilled with cache_section
    // and written with write_cache; the file is not touched, and the next
    // open or refresh reads it again.
    void clear_sections();

    // Gives the open file the permission bits mode through its descriptor
    // (nothing changes when it has them already). Returns 1; 0 with errno.
    unsigned char set_mode(mode_t mode);

    // Take and give the object's mutex around each INI operation.
    void mutexGet() override;
    void mutexGive() override;

private:
    // The open up to the lock, run while the hooks are held: the file opened
    // with flags (a share-mode read lock taken when read-only) when it is a
    // regular file with one name.
    bool open_regular_file_nolock(int flags);

    lwp_mutex_t mutex_;
    const char* path_;  // NULL for an object on a path
};
