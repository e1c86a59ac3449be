// The range of the library's whole-file record locks, and the change lock
// just past it.
//
// Every record lock the library takes on a whole file (the share-mode lock of
// _posix_sopen, _posix_lockf over a size of 0, the read lock a write lock is
// weakened to on close) covers the bytes from its start (0, or the current
// position for lockf) up to FILE_LOCK_RANGE_END, far past any text, and leaves
// the byte at FILE_LOCK_RANGE_END to the change lock.
//
// The change lock is an open-file-description lock on that byte: it belongs
// to the open file a descriptor refers to, so it conflicts between processes,
// between threads and between two opens of the file in one process, no other
// close of the file drops it, and the kernel's deadlock check never sees it.
// Whoever changes a file's bytes or length holds it exclusively while they do;
// a reader holds it shared while it reads, so that nothing that takes it
// changes the file under the read. It decides nothing about who may write:
// that is the whole-file lock, which writers hold around it. What an INI
// file's readers rely on is stated in config/journal/ini_journal.h. A
// program that locks to the end of the file and beyond covers the change byte
// with its whole-file lock: while it holds the file, nobody takes the change
// lock.
#pragma once

#include <cstdint>

// The end of every whole-file record lock, and the offset of the change lock.
constexpr int64_t FILE_LOCK_RANGE_END = int64_t{1} << 62;

// Paces the attempts at a change lock another holds: each pause doubles
// from 1 ms up to 32 ms, and the pauses add up to about two seconds at most.
class ChangeLockPatience {
public:
    // Sleeps before the next attempt (through the syscall seam). False,
    // without sleeping, once the pauses have used up the bound.
    bool pause();

private:
    unsigned waited_ms_ = 0;
    unsigned next_ms_ = 1;
};

enum class e_change_lock {
    SHARED,     // a reader: one attempt, the caller decides what to do when a writer holds it
    EXCLUSIVE,  // a writer: attempts paced by ChangeLockPatience while readers hold it
};

// Holds the change lock of the file open on fd for the life of a scope. Holds
// on one open file do not nest: the first to end lets go of it. A shared hold
// needs a descriptor open for reading, an exclusive one a descriptor open for
// writing.
class ChangeLockHold {
public:
    // Takes the lock. When it is not taken, held() is false and errno says
    // why: EAGAIN while another holds it (for an exclusive hold, through the
    // whole bound), else the system's (EBADF, ENOLCK, ...).
    ChangeLockHold(int fd, e_change_lock kind);
    // Lets go of the lock when it was taken, keeping errno.
    ~ChangeLockHold();
    ChangeLockHold(const ChangeLockHold&) = delete;
    ChangeLockHold& operator=(const ChangeLockHold&) = delete;

    bool held() const { return fd_ != -1; }

private:
    int fd_;
};
