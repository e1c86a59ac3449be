// The change lock and the rewrite lock, on the bytes just past the range of
// the library's whole-file record locks (core/posix/lock_range.h).
//
// Both are open-file-description locks on one byte: each belongs to the open
// file a descriptor refers to, so it conflicts between processes, between
// threads and between two opens of the file in one process, no other close
// of the file drops it, and the kernel's deadlock check never sees it. The
// change lock (at FILE_LOCK_RANGE_END) keeps readers and changes apart; the
// rewrite lock (at REWRITE_LOCK_AT) keeps changes apart from each other,
// whoever holds the whole-file lock. Who takes them, when, and their limits
// are stated once, in config/journal/ini_journal.h (Readers, Writers, Limits).
#pragma once

#include "core/posix/lock_range.h"
#include "core/posix/posixlocks.h"

// Paces the attempts at a change or rewrite lock another holds: each pause doubles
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

// Holds, for the life of a scope, the turn to change the file open on fd,
// which needs write access: first the mutex the process keeps for the file
// (its other threads wait: core/posix/posixlocks.h), then the rewrite lock
// exclusively (every other open file of it waits, in any process), attempts
// paced by ChangeLockPatience. Turns on one open file do not nest: take one
// per call, around everything the call changes.
class RewriteTurn {
public:
    // Takes the turn. When it is not taken, held() is false and errno says
    // why: EAGAIN while another open file of the file kept the rewrite lock
    // through the whole bound, else the system's (EBADF, ENOLCK, ENOMEM, ...).
    explicit RewriteTurn(int fd);
    // Lets go of the rewrite lock when it was taken, then of the mutex, keeping errno.
    ~RewriteTurn();
    RewriteTurn(const RewriteTurn&) = delete;
    RewriteTurn& operator=(const RewriteTurn&) = delete;

    bool held() const { return fd_ != -1; }

private:
    InodeMutexHold file_mutex_;
    int fd_;
};
