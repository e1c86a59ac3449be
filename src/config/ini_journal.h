// The rollback journal that makes the in-place rewrite of an INI file all or
// nothing. Before the first byte of the file changes, the old bytes from the
// first one the rewrite changes to the old end are saved in a journal beside
// the real file (its symbolic links resolved, see ini_journal_name.h), after
// a header naming the file (device, inode), its old length and that offset,
// and followed by a checksum of both (layout in ini_journal_format.h). The
// journal and its folder are synced before the file is touched. Once the new
// text is synced, the journal is made invalid in place (its header's old
// length becomes one no header holds, so it reads as cut short) and synced:
// that is the point from which the new text stands, whatever a power loss
// then does to the journal's name. Only then is the name removed. A rewrite
// stopped before that point (a failing write, a full disk, a killed process)
// leaves a complete journal, which the next holder of the file's lock writes
// back over the file, and which a reader without the lock reads in place of
// the file's changed bytes.
//
// Only our own journal of this very file is ever read, applied or removed: it
// is opened without following a symbolic link or waiting on a FIFO, and it
// must be a regular file whose owner may write the file (root, the file's
// owner, or a member of a group, or anyone, that the file's mode lets write),
// starting with the journal's signature. Anything else at the name is left
// untouched, and a rewrite then fails with EEXIST. Our journal cut short while
// it was written (the file was not touched yet), or naming another inode (a
// stale journal: the file was replaced or deleted since, e.g. by an editor
// that renames its copy over it), is never applied: a writer removes it. The
// device it records is not compared: it may change across a restart.
// A journal is created exclusively (never over anything, never through a
// link) with no permission the file lacks: as root it is given the file's
// owner and group, its access ACL is the file's (none when the file has none,
// whatever default ACL its folder hands down), and its mode is the file's,
// less the group's bits when its group is not the file's. So whoever may read
// the file, through its mode or an entry of its ACL, may read the journal.
#pragma once

#include <cstdint>

#include "config/ini_journal_format.h"

// What saving the old bytes came to.
enum class e_cfg_journal_save {
    SAVED,           // the journal is complete and on disk
    NO_ROOM_BESIDE,  // the folder takes no new file (EACCES, EPERM, EROFS); nothing was written
    FAILED,          // errno kept (EEXIST: something is at the journal's name); no journal is left
};

class c_cfg_rollback_journal {
public:
    // The journal of the file whose name, symbolic links resolved, is
    // real_name, at the path journal_name_of gives. Its folder is opened here
    // (O_PATH: it needs no right to read the folder) and the journal named
    // relative to it, so it can be made wherever the file can be opened, even
    // when its whole path would be longer than PATH_MAX. When real_name is
    // NULL or that path cannot be allocated, every call fails with ENOMEM;
    // when the folder cannot be opened, with its errno (ENOENT: there is no
    // journal to read or settle).
    explicit c_cfg_rollback_journal(const char* real_name);
    ~c_cfg_rollback_journal();

    c_cfg_rollback_journal(const c_cfg_rollback_journal&) = delete;
    c_cfg_rollback_journal& operator=(const c_cfg_rollback_journal&) = delete;

    // Saves the bytes from offset to the end of the file open on file_fd
    // (read from there; the file's position is moved) in a new journal, then
    // syncs the journal and its folder. A journal larger than the file-size
    // limit fails with EFBIG before a byte of it is written. See e_cfg_journal_save;
    // a FAILED save removes what it wrote. A SAVED journal is kept open for remove.
    e_cfg_journal_save save(int file_fd, int64_t offset);

    // Settles the journal of the file open for writing on file_fd: a complete
    // journal of this file is written back over it, the file cut to its old
    // length and synced, then the journal, opened again for writing (the same
    // file, never through a link), is made invalid in place and synced, and
    // removed; our journal cut short or stale is removed unused, and its
    // folder synced as far as it goes; anything else is left. True when no journal of ours is left; false with errno when
    // what is at the name cannot be read or written (EACCES, EMFILE, ...), the
    // old length is past the file-size limit (EFBIG), or writing back, making
    // invalid or removing fails (the file's old text may already be back, and
    // the journal is then kept, whole or invalid).
    bool roll_back(int file_fd);

    // Removes our journal of whatever state (the file's old text is not
    // wanted), a complete one made invalid first as in roll_back; anything
    // else is left. True when no journal of ours is left; false with errno
    // otherwise.
    bool drop(int file_fd);

    // Makes the journal this object saved invalid in place and syncs it, then
    // removes its name as far as it goes: from the sync on, a power loss
    // cannot bring back a journal that applies, so the folder is not synced
    // (a name it brings back, or one that could not be removed, reads as cut
    // short: readers ignore it, the next writer removes it). True once the
    // journal is invalid on disk. False with errno when making it invalid
    // fails: the journal is then made whole again, for roll_back; EBADF
    // without a saved journal.
    bool remove();

    // The file's old text while a complete journal of the file open on
    // file_fd is there: the file's unchanged bytes before the journal's
    // offset, then the journal's bytes, in a new ut_alloc block with room for
    // one byte more (free it with ut_free), their count in *length. NULL with
    // errno ENOENT when there is no complete journal of this file, or with the
    // system's errno when it cannot be read.
    char* old_bytes(int file_fd, int64_t* length);

private:
    // roll_back when write_back is set, else drop.
    bool settle(int file_fd, bool write_back);

    // Removes the journal's name (gone already counts). True or false with errno.
    bool unlink_journal();

    // Opens the journal relative to its folder with flags and mode; -1 with
    // errno (the folder's when it could not be opened).
    int open_journal(int flags, int mode) const;

    char* path_;        // the journal's path
    const char* leaf_;  // its last part, within path_
    int folder_fd_;     // its folder, open with O_PATH; -1 when it could not be opened
    int folder_error_;  // why, when folder_fd_ is -1
    int saved_fd_;  // the journal save made, open for writing until remove; else -1
    a_cfg_journal_header saved_;  // its header
};
