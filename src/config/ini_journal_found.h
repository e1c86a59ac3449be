// What lies at the name of an INI file's rollback journal, and whether it is a
// journal of this very file that may be trusted.
#pragma once

#include "config/ini_journal_format.h"
#include "core/posixstatbuf.h"

// What was found at the journal's name.
enum class e_cfg_journal_found {
    NONE,      // nothing
    FOREIGN,   // something that is not ours: not a regular file, a symbolic link, an owner who may not
               // write the file, or bytes that do not start with the journal's signature; left untouched
    TORN,      // ours, cut short while it was written (before the file was touched): removable
    STALE,     // ours and complete, but of another file (another inode, or a file too short to be
               // the one it was saved from): never applied, removable
    COMPLETE,  // ours, complete, of this file: it holds the file's old bytes
    UNREADABLE,  // it could not be opened or read (errno kept); nothing may be concluded
};

// True when a file owned by owner may write the file whose status is file:
// owner is root or the file's owner, or the file's mode lets its group (of
// which owner is a member) or everyone write it.
bool may_write_file(uint32_t owner, const a_posix_statbuf& file);

// The journal at name, open read-only while the object lives.
class c_cfg_found_journal {
public:
    // Opens what lies at name in the folder open on folder_fd without
    // following a symbolic link and without waiting on a FIFO, then sorts it
    // against the file whose status is file. A COMPLETE journal's descriptor
    // is left just after its header.
    c_cfg_found_journal(int folder_fd, const char* name, const a_posix_statbuf& file);
    ~c_cfg_found_journal();

    c_cfg_found_journal(const c_cfg_found_journal&) = delete;
    c_cfg_found_journal& operator=(const c_cfg_found_journal&) = delete;

    e_cfg_journal_found state() const { return state_; }
    // The errno of an UNREADABLE journal.
    int error() const { return error_; }
    // The header of a STALE or COMPLETE journal.
    const a_cfg_journal_header& header() const { return header_; }
    // The open journal (-1 unless STALE or COMPLETE).
    int descriptor() const { return fd_; }

private:
    e_cfg_journal_found sort(const a_posix_statbuf& file);
    e_cfg_journal_found unreadable();

    int fd_;
    e_cfg_journal_found state_;
    int error_;
    a_cfg_journal_header header_;
};
