// The probe of the journal's name: finds what stands there and classifies it
// against the INI file (rules in ini_journal.h).
#pragma once

#include "config/journal/ini_journal_format.h"
#include "core/posix/posixstatbuf.h"

// What was found at the journal's name.
enum class e_cfg_journal_found {
    NONE,        // nothing
    FOREIGN,     // something that is not ours (ini_journal.h, Ours): not a regular file, a symbolic link,
                 // an owner who may not write the file, or bytes that start with neither layout's
                 // signature; left untouched
    TORN,        // ours but not whole: cut short while it was written (the file not touched yet), or
                 // made invalid (the file then holds a whole text, new or old): removable
    STALE,       // ours and whole, but not of the file as it stands (ini_journal.h, Applied): never
                 // applied, removable
    COMPLETE,    // ours, whole, of this file: it holds the file's old bytes
    UNREADABLE,  // it could not be opened or read (errno kept); nothing may be concluded
};

// What stands at the journal's name, open read-only while the object lives.
class c_cfg_journal_probe {
public:
    // Holds what stands at name in the folder open on folder_fd (O_PATH, a
    // symbolic link as itself), examines it, opens it for reading through
    // that descriptor only when it is a regular file whose owner may write the
    // file, then classifies it against the file open on file_fd, whose status is file, allowing
    // pieces_being_written pieces of the new text that are neither new nor old
    // (see file_fits_journal). A COMPLETE journal's descriptor is left at its
    // saved bytes.
    c_cfg_journal_probe(int folder_fd, const char* name, int file_fd, const a_posix_statbuf& file,
                        unsigned pieces_being_written);
    ~c_cfg_journal_probe();

    c_cfg_journal_probe(const c_cfg_journal_probe&) = delete;
    c_cfg_journal_probe& operator=(const c_cfg_journal_probe&) = delete;

    e_cfg_journal_found found() const { return found_; }
    // The errno of an UNREADABLE journal.
    int error() const { return error_; }
    // The header of a STALE or COMPLETE journal.
    const a_cfg_journal_header& header() const { return header_; }
    // The open journal (-1 unless STALE or COMPLETE).
    int descriptor() const { return fd_; }

private:
    // What the checks made before anything is opened find of what is held on
    // held_fd: FOREIGN (not a regular file, or an owner who may not write the
    // file), UNREADABLE, or NONE when it may be opened and read.
    e_cfg_journal_found examine(int held_fd, int file_fd, const a_posix_statbuf& file);
    // What the journal open on fd_ is, read against the file.
    e_cfg_journal_found classify(int file_fd, const a_posix_statbuf& file, unsigned pieces_being_written);
    // STALE or COMPLETE for a whole journal of the file's inode; UNREADABLE when the file cannot be read.
    e_cfg_journal_found compare_with_file(int file_fd, const a_posix_statbuf& file, const a_posix_statbuf& journal,
                                          unsigned pieces_being_written);
    e_cfg_journal_found unreadable();

    int fd_;
    e_cfg_journal_found found_;
    int error_;
    a_cfg_journal_header header_;
};
