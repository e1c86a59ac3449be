// The rollback journal that makes the in-place rewrite of an INI file all or
// nothing. Before the first byte of the file is overwritten, its old bytes are
// copied into "<file>-journal" beside it, followed by a trailer (a signature,
// their length and a checksum), and the journal and its folder are synced. The
// journal is removed once the new text is synced. A rewrite stopped at any
// point in between (a failing write, a full disk, a killed process) leaves a
// complete journal, which the next holder of the file's lock writes back over
// the file, and which a reader without the lock reads in place of the file.
// A journal whose trailer does not match what precedes it was cut short while
// it was being written, before the file was touched, and is simply removed.
#pragma once

#include <cstdint>

// What saving the old bytes came to.
enum class e_cfg_journal_save {
    SAVED,           // the journal is complete and on disk
    NO_ROOM_BESIDE,  // the folder takes no new file (EACCES, EPERM, EROFS, ENAMETOOLONG); nothing was written
    FAILED,          // writing or syncing it failed (errno kept); no journal is left
};

class c_cfg_rollback_journal {
public:
    // The journal of the file named file_name; nothing is opened. name() is
    // NULL when file_name is NULL or the journal's name cannot be allocated.
    explicit c_cfg_rollback_journal(const char* file_name);
    ~c_cfg_rollback_journal();

    c_cfg_rollback_journal(const c_cfg_rollback_journal&) = delete;
    c_cfg_rollback_journal& operator=(const c_cfg_rollback_journal&) = delete;

    // The journal's path, "<file>-journal"; NULL as said above.
    const char* name() const { return name_; }

    // Copies the first length bytes of the file open on file_fd (read with
    // pread; the file's position is left alone) into a new journal, replacing
    // any journal there, then syncs the journal and its folder. See
    // e_cfg_journal_save for the answers; a FAILED save removes what it wrote.
    e_cfg_journal_save save(int file_fd, int64_t length);

    // Puts the file open for writing on file_fd back as the journal says: a
    // complete journal's bytes are written over the file, the file is cut to
    // their length and synced, then the journal is removed; a journal that is
    // not complete is removed unused. True when no journal is left (also when
    // there was none); false with errno when the journal cannot be read or
    // applied, or removed after it was applied (it is then kept for a later try).
    bool roll_back(int file_fd);

    // Removes the journal. True when none is left (also when there was none);
    // false with errno otherwise.
    bool discard();

    // The old bytes of a complete journal in a new ut_alloc block with room
    // for one byte more (free it with ut_free), their count in *length. NULL
    // with errno ENOENT when there is no complete journal, or with the
    // system's errno when it cannot be read.
    char* old_bytes(int64_t* length);

private:
    char* name_;    // also holds folder_
    char* folder_;  // the folder the journal is in
};
