// The rollback journal that makes the in-place rewrite of an INI file all or
// nothing, and the one statement of its rules.
//
// Where. The journal sits beside the file's own name, in the folder that holds
// that name, and is named relative to that folder (ini_journal_name.h), so it
// can be made, read and removed wherever the file can be opened, even when its
// whole path would be longer than PATH_MAX. A journal on a path finds the
// folder through the path's symbolic links, resolved when the INI object's name
// is set (its constructor on a path, set_filename, the fallback's copy; by the
// journal itself when the object could not keep that resolution), and resolved
// again when that name no longer leads to the open file (see Beside the file
// only), so every path to one file finds one journal; a journal on an open
// folder and a name in it resolves nothing.
//
// Beside the file only. A journal is made, read or removed only beside a name
// that, at that moment, is the very file open on the descriptor the step is
// given: before each of those steps the file's own name is examined in the
// folder without following a link (fstatat) and compared with the open file
// (fstat: device and inode). When they differ, a journal on a path that has
// saved nothing yet resolves the links once more, opens the folder they lead
// to and compares again (a journal it saved stays in its folder). When they
// still differ (a link or another file put at the name, the file renamed or
// deleted), nothing is made, read or removed: a rewrite fails with ESTALE
// before the file changes, and so do an open and a read of the file (which
// cannot tell whether it holds a stopped rewrite), and the name of a journal
// made invalid after its rewrite is left (it reads as cut short). So a name
// switched to another file never leads a rewrite to make, or a writer to
// remove, a journal in another folder. A hard link (or a bind mount) is
// another name: an object opened through it looks for the journal beside that
// name, so during the window a stopped rewrite leaves, a reader through
// another name sees the torn text, and a writer through it writes over it (the
// journal then no longer fits the file: see Applied).
//
// What. Before the first byte of the file changes, the old bytes from the
// first one the rewrite changes to the old end are saved in the journal,
// after a header naming the file (inode, birth time where the file system
// keeps one, device) and the rewrite (old and new length, that offset, a
// checksum of the bytes before it and one of each piece of the new bytes),
// and followed by a checksum of all of it (ini_journal_format.h). The journal
// and its folder are synced before the file is touched. Once the new text is
// synced, the journal is made invalid in place and synced: from that point the
// new text stands, whatever a power loss then does to the journal's name. Only
// then is the name removed. A rewrite stopped before that point (a failing
// write, a full disk, a killed process) leaves a complete journal, which the
// next holder of the file's lock writes back over the file, and which a reader
// without the lock reads in place of the file's changed bytes.
//
// Opened only once checked. The INI file (c_cfg_fileops's opens) and its
// journal are opened as core/posix/open_regular.h states it: what stands at
// the name is held without being opened for I/O (O_PATH, a symbolic link as
// itself), checked on that descriptor, and only then opened for reading or
// writing through that very descriptor ("/proc/self/fd/N"), so a FIFO, a
// device or a file swapped in after the check is never opened and nothing is
// read from a file before it passed its checks. Where /proc cannot be used,
// every such open fails with EOPNOTSUPP, in every program on the library.
//
// Ours. Only our own journal is ever read, applied or removed: it must be a
// regular file (anything else at the name is not opened at all) starting with
// a journal's signature whose owner may write the file, as may_write_file
// (core/posix/posixacl.h) decides it. Anything else at the name is left
// untouched, and a rewrite then fails with EEXIST; so does a roll-back whose
// journal's name was given to something else meanwhile (the journal it read
// is made invalid through its own descriptor, the name left). When the
// file's access ACL cannot be read, the step that looked fails with its
// errno.
//
// Granted. A journal is created exclusively (never over anything, never
// through a link) and grants no one more than the file. Its owner is the
// file's when the writer is root, else the writer; its group is the file's
// when the writer may give it that group (as root, or as a member of it),
// else the group a new file in the folder gets. Its access ACL is the file's,
// or none when the file has none (whatever default ACL the folder hands
// down). Its mode gives its owner the file's owner bits when it is the file's
// owner, else read and write (the writer reads and writes the file); its
// group the file's group bits when it is the file's group, else none (with an
// ACL those bits are its mask, so that every named entry then grants
// nothing); others the file's others bits, less what the file denies its
// group when the groups differ and its owner when the owners do. So a journal
// made by a writer who could give it the file's owner and group (root, or the
// file's owner as a member of its group) lets read and write exactly whom the
// file lets; one made by another writer may let fewer: a user whom the file
// lets read as its owner, through its group's bits or through an entry of its
// ACL may find the journal closed, and that user's open or read of the file
// then fails with EACCES while the journal is there (see Readers).
//
// Applied. A journal is applied only to a file that can be a torn form of the
// rewrite it records: the same inode (the device number is recorded but not
// compared: it may change across a restart), the same birth time where both
// are known, and contents that fit the rewrite as file_fits_journal
// (ini_journal_fit.h) states it. A writer holds its turn (see Writers), and a
// reader the change lock (see Readers), so no rewrite is running while they
// look, and they allow no piece being written; a reader that cannot take the change
// lock allows one, the piece the rewrite running in another process may be
// writing, and looks again a few times before it gives up. A KVJOURN2
// journal (ini_journal_format.h), which records neither the new text nor the
// birth time, is applied when it names the file's inode, the file is at least
// as long as its offset (and not empty, unless the old text was) and, where
// the file system keeps birth times, was not made after the journal. A file
// changed since in any other way (by an editor writing in place or renaming
// its copy over it, through another name, deleted and made again) makes the
// journal stale: never applied; the next writer removes it, since the text
// that replaced the file is the one its user wants. The limit: a change that
// leaves the file fitting the rewrite cannot be told from it and is undone by
// the journal, and a reader without the change lock may take one changed
// piece (CFG_JOURNAL_PIECE_SIZE bytes) for the piece being written.
//
// Readers. Every read of the file's text by an object (the open's, and each
// refresh of its cache), whatever lock it holds, gives a text some writer
// committed, the old or the new, never a mix, and trusts no time stamp for it
// (what a stamp misses: inifile.h). The change lock (core/posix/change_lock.h)
// makes it so. Whatever an INI object changes in the file (a rewrite, the
// reservation that makes it longer, a journal written back by a roll-back or an
// undo, emptying it, a truncating open) holds it exclusively: a rewrite from
// once its journal is synced until the journal is made invalid, a roll-back
// likewise. A reader holds it shared while it reads: nothing of ours changes
// the file meanwhile, and it reads the file, or the old text through a complete
// journal a stopped rewrite left. A reader that cannot take it (a change is
// running) reads the old text through the running change's journal, checking
// again, as it reads them, that the file's bytes before the journal's offset
// are those the journal was matched with, and looking again when they are not
// (the change ended, and another may have begun). When it finds no such journal
// (a folder that takes none, a change that keeps none, a journal that would not
// hold still), it tries the lock again; a journal it cannot read fails the read
// with that errno (EACCES: see Granted). Those tries are paced and bounded
// (about two seconds in all), then the read fails with EAGAIN; a writer waits
// as long for readers to let go, then fails with EAGAIN before it has changed
// anything (its journal is removed, a journal to write back is kept). Between
// the threads of one process, the file's mutex (core/posix/posixlocks.h)
// already keeps readers and changes apart. The change lock's limits: see
// Limits. When a cache is read again at all is the stamp's rule (inifile.h).
//
// Writers. Every call that rewrites or empties the file (write_section,
// delete_section, write_cache, a truncating open) and every roll-back, undo or
// removal of a journal runs in its turn (RewriteTurn, core/posix/
// change_lock.h): from its read of the file to its journal's removal it holds
// the rewrite lock exclusively, which every writer of this library honours in
// every process, whether or not its caller holds the whole-file lock (open(int)
// takes none). So a journal is made, applied or removed only in a turn, nobody
// removes a journal while another writes it, and the bytes a change read are
// still the file's when it compares them with its new text and saves the old
// ones in its journal: it reads the file once. A writer waits for the turn as
// long as for the change lock, then fails with EAGAIN before it has read or
// changed anything; it never holds the turn while it waits for a record lock,
// and readers never take it. What a caller's whole-file lock adds is only that
// a read-modify-write across calls is theirs: without it, calls of other
// objects, in this process or another, may run between them, each on the text
// the one before left, so two objects that each read a section, change it and
// write it back may both start from the same value.
// The turn's limits: see Limits.
//
// Limits, of the change lock and the turn alike. A program whose whole-file
// lock runs to the end of the file and beyond (as earlier versions of the
// library lock) holds the change and rewrite bytes as well for as long as it
// holds the file: readers beside it then read through a journal when there is
// one and otherwise fail with EAGAIN, and writers beside it wait for their
// turn, then fail with EAGAIN; while readers read, its own writers wait (or,
// opening with a share mode, fail with EAGAIN). A descriptor shared with
// another process (inherited through fork) shares both locks, so parent and
// child exclude each other by neither (the process's file mutex still keeps the
// threads of one process apart).
//
// Removed. Our journal cut short while it was written (the file not touched
// yet), made invalid, or stale is never applied: a writer removes it.
#pragma once

#include <cstdint>

#include "config/journal/ini_journal_format.h"

class c_cfg_journal_probe;

// What saving the old bytes came to.
enum class e_cfg_journal_save {
    SAVED,           // the journal is complete and on disk
    NO_ROOM_BESIDE,  // the folder takes no new file (EACCES, EPERM, EROFS); nothing was written
    FAILED,          // errno kept (EEXIST: something is at the journal's name); no journal is left
};

class c_cfg_rollback_journal {
public:
    // The journal of the file that path names, beside the file's own name in
    // the folder of real_name, path with its symbolic links resolved earlier
    // (resolve_ini_links; NULL: resolved here), which is opened here (O_PATH:
    // it needs no right to read the folder). path must outlive the journal,
    // which resolves it again when that name is not the file (see Where).
    // When path is NULL or a name cannot be allocated, every call fails with
    // ENOMEM, except remove, which fails with EBADF as it does whenever no
    // journal was saved; when the folder cannot be opened, likewise with its
    // errno (ESTALE when it is gone).
    explicit c_cfg_rollback_journal(const char* path, const char* real_name = nullptr);

    // The journal of the file name (one name) in the folder open on
    // folder_fd, beside that name: nothing is resolved. The journal opens the
    // folder again for itself (O_PATH) and keeps a copy of name. Failures as
    // for a path.
    c_cfg_rollback_journal(int folder_fd, const char* name);

    ~c_cfg_rollback_journal();

    c_cfg_rollback_journal(const c_cfg_rollback_journal&) = delete;
    c_cfg_rollback_journal& operator=(const c_cfg_rollback_journal&) = delete;

    // In the caller's turn (see Writers), as every call below that makes,
    // writes back or removes a journal: saves the old bytes from offset on of
    // the file open on file_fd, whose whole text the caller read in that turn
    // as (old_bytes, old_length), in a new journal of the rewrite to
    // (new_bytes, new_length), whose first offset bytes are the file's, then
    // syncs the journal and its folder. The file is not read. A journal
    // larger than the file-size limit fails with EFBIG before a byte of it is
    // written. See e_cfg_journal_save; a FAILED save removes what it wrote
    // (ESTALE, with nothing made: the file's name no longer leads to the
    // file). A SAVED journal is kept open for remove.
    e_cfg_journal_save save(int file_fd, const char* old_bytes, int64_t old_length, int64_t offset,
                            const char* new_bytes, unsigned new_length);

    // Settles the journal of the file open for writing on file_fd, in the
    // caller's turn (see Writers): a complete journal of this file is written back over it
    // under the file's change lock (see Readers), the file cut to its old
    // length and synced, then the journal, opened again for writing (the same
    // file, never through a link), is made invalid in place and synced, and
    // removed, and only then the change lock given back; our journal cut
    // short or stale is removed unused, and its folder synced as far as it
    // goes; anything else is left. True when no journal of ours is left; false
    // with errno when the file's name no longer leads to the file (ESTALE:
    // nothing is read or removed), what is at the name cannot be read or
    // written (EACCES, EMFILE, ...), readers keep the change lock (EAGAIN: the
    // journal and the file are left as they are), the old length is past the
    // file-size limit (EFBIG), or writing back, making invalid or removing
    // fails (the file's old text may already be back, and the journal is then
    // kept, whole or invalid).
    bool roll_back(int file_fd);

    // As roll_back, for the rewrite this object just stopped itself (a call
    // failed), whose caller holds the change lock: the file may hold any mix
    // of old and new bytes, so every piece is taken for one being written.
    bool undo(int file_fd);

    // Removes our journal of whatever state (the file's old text is not
    // wanted), a complete one made invalid first as in roll_back; anything
    // else is left. The file is not touched. True when no journal of ours is
    // left; false with errno otherwise.
    bool drop(int file_fd);

    // Makes the journal this object saved invalid in place and syncs it, then
    // removes its name as far as it goes (not at all when the file's own name
    // beside it no longer leads to the file): from the sync on, a power loss
    // cannot bring back a journal that applies, so the folder is not synced
    // (a name it brings back, or one that could not be removed, reads as cut
    // short: readers ignore it, the next writer removes it). True once the
    // journal is invalid on disk. False with errno when making it invalid
    // fails: the journal is then made whole again, for undo; EBADF
    // without a saved journal.
    bool remove();

    // The file's old text while a complete journal of the file open on
    // file_fd is there, as a reader judges it (see Readers): with
    // change_lock_held, one that fits the file exactly; without, one that
    // fits it with one piece being written, looked for a few times. The
    // file's bytes before the journal's offset (checked again as they are
    // read), then the journal's bytes, in a new ut_alloc block with room for
    // one byte more (free it with ut_free), their count in *length. NULL with
    // errno ENOENT when there is no complete journal of this file (or none
    // that held still), ESTALE when the file's name no longer leads to the
    // file (no journal is read), or with the system's errno when it cannot be
    // read.
    char* old_bytes(int file_fd, bool change_lock_held, int64_t* length);

private:
    // roll_back or undo when write_back is set, else drop, allowing
    // pieces_being_written pieces that are neither new nor old; the write-back
    // takes the change lock when take_change_lock is set.
    bool settle(int file_fd, bool write_back, unsigned pieces_being_written, bool take_change_lock);

    // Opens the folder of real_name (path_ with its symbolic links resolved,
    // here when NULL) and names the file and the journal in it, in place of
    // any folder and names held.
    void locate(const char* real_name);

    // Keeps file_name, the file's own name in the folder held, and the
    // journal's name beside it. False (errno ENOMEM) when either cannot be
    // allocated.
    bool take_names(const char* file_name);

    // True when the file's own name in the folder is, now, the file of that
    // device and inode; for a journal on a path that has saved nothing, after
    // locating it once more when it is not. False with errno ESTALE when it
    // is not (or the folder or the name is gone), else with the errno that
    // kept the folder from opening or the name from being examined.
    bool beside_file(uint64_t device, uint64_t inode);

    // Removes the journal's name (gone already counts). True or false with errno.
    bool unlink_journal();

    // As unlink_journal, only while the name still leads to the journal
    // found: else false with errno EEXIST (what took the name is not ours).
    bool unlink_journal_found(const c_cfg_journal_probe& found);

    const char* path_;            // the path given; NULL for a journal on an open folder
    char* file_name_;             // the file's own name in the folder
    char* name_;                  // the journal's name beside it
    int folder_fd_;               // the folder, open with O_PATH; -1 when it could not be opened
    int folder_error_;            // why, when folder_fd_ is -1
    int saved_fd_;                // the journal save made, open for writing until remove; else -1
    a_cfg_journal_header saved_;  // its header
};
