// The process's record locks, kept across its descriptors. A record lock
// belongs to the process, not to the descriptor that took it, and closing any
// descriptor of a file drops every lock the process holds on that file. So the
// library remembers, per file (device and inode), which of its descriptors
// hold a lock there: a lock the process already holds is not asked for again
// (a read lock is never asked for over the process's own write lock, which
// would turn it into a read lock), and the close of a descriptor of a file the
// process holds locked through another descriptor is put off until the last
// of them lets go (a descriptor that only holds its file by path, O_PATH,
// drops no lock and is closed at once). Then all of them are closed and the
// lock goes. Until then
// the next open of that file with the same access mode and status flags takes
// a descriptor whose close was put off instead of opening another, so the
// descriptors kept never outnumber those open at once, however often objects
// come and go. Other processes see one lock. A forked child holds none of its
// parent's locks and starts with an empty record, and none of the waits below.
//
// Once no descriptor holds the write lock while others hold read locks, the
// process's write lock becomes a read lock over the same bytes: at the close
// of its last holder or, while requests are being made (one may have taken a
// write lock already), when the last of them ends. Only a kernel out of lock
// records (ENOLCK) keeps it a write lock, until the next such close or end.
//
// Threads of the process waiting for a file's lock. The kernel counts all the
// threads of a process as one owner, and its deadlock check reports two of them
// waiting at once for one file's lock as a deadlock (EDEADLK). So a request
// that waits (F_LOCK) goes to the kernel from one thread at a time per file;
// the others wait inside the process until that request ends. When it took the
// lock, each of them then holds the lock as the process does, if that covers
// its request (a write lock covers both kinds); a write lock asked for behind a
// read lock, or behind a request that failed, is asked of the kernel in turn.
// A deadlock between processes is still found, and reported, by the kernel.
//
// Threads of the process taking turns with other processes. While the process
// holds a file's lock, a request from another of its threads joins it at once,
// but only for PROCESS_LOCK_TURN_JOINS such requests or
// PROCESS_LOCK_TURN_MILLISECONDS from when the process took the lock, whichever
// ends first. After that, a request that waits waits inside the process until
// the process has let go of the lock (its last holder closed), then asks the
// kernel again, after the other processes waiting for it have been woken:
// threads that hand the lock round cannot keep it from other processes. Exempt
// is a thread that already holds a lock of the process through a descriptor
// (on this file or any other): it would wait for itself, or for a thread that
// waits for it. A request that does not wait (F_SETLK, F_TLOCK) joins at once.
// So objects of one process may exclude each other for a while: a thread that
// asks for a file's lock with F_LOCK, holding no lock itself, while other
// threads hold that file, may wait until those threads have closed their
// descriptors of it. Meanwhile it must hold nothing those threads wait for
// before they close (a mutex of the caller, the hooks of an object they share);
// and the holder of a descriptor is the thread whose request took or joined
// the lock, not a thread it was handed to; once that thread ended, no thread
// holds it (a thread started later is never taken for it).
//
// Beside the locks, the record keeps one mutex per file for the threads of the
// process (InodeMutexHold): the record lock cannot keep them apart.
#pragma once

#include <cstdint>

#include "core/posix/lock_range.h"

// The bytes a lock request covers: from start up to, not including, end.
struct a_lock_range {
    int64_t start;
    int64_t end;
};

// The range of the library's whole-file locks (core/posix/lock_range.h).
constexpr a_lock_range WHOLE_FILE_LOCK_RANGE = {0, FILE_LOCK_RANGE_END};

// What process_lock_begin found for a request.
enum class e_process_lock_step {
    HELD,    // the process already holds a lock that covers it: nothing to ask for
    TAKE,    // make the system call, then report it with process_lock_end
    FAILED,  // the request could not be recorded (errno set)
};

// How long other threads of the process may join a lock it holds (see the top of this file).
constexpr unsigned PROCESS_LOCK_TURN_JOINS = 8;
constexpr unsigned PROCESS_LOCK_TURN_MILLISECONDS = 50;

// Records that fd asks for a write lock (exclusive) or a read lock on its
// file; waits tells whether the system call will wait for the lock. First
// waits inside the process as the top of this file says. HELD when the process
// holds one that covers it (fd is then recorded as holding it); TAKE when the
// caller must take it; FAILED with errno when fd cannot be examined or the
// record cannot grow (ENOMEM). While a request is between TAKE and
// process_lock_end, no close of the file is made.
e_process_lock_step process_lock_begin(int fd, bool exclusive, bool waits);

// After TAKE: records whether the system call took the lock, and for a write
// lock the bytes it asked for (range). Keeps errno.
void process_lock_end(int fd, bool exclusive, bool taken, a_lock_range range);

// Closes fd, unless another descriptor of this process holds a lock on its
// file or asks for one: then fd stays open until the last holder's close.
// Returns close's result, or 0 when the close was put off; -1 with errno
// ENOMEM (fd left open, the lock kept) when the record cannot grow.
int process_lock_close(int fd);

// The descriptor an open of path (relative to the open folder dir_fd, or to
// the working folder for AT_FDCWD) with flags may take instead of opening: one
// whose close was put off (see process_lock_close), on the file path names
// now (symbolic links followed), opened close-on-exec with the same access
// mode and status flags (O_APPEND, O_NONBLOCK, O_SYNC, ...), moved to the start
// of the file. Flags that ask more of the open than that (O_EXCL, O_TRUNC,
// O_NOFOLLOW, O_DIRECTORY, ...) take none. Permissions are not checked again:
// the process opened that file in that mode before. Returns the descriptor,
// now the caller's, or -1 (errno kept) when none fits.
int process_lock_reuse(int dir_fd, const char* path, int flags);

// Takes the lock for fd through take() (a call answering 0 or -1 with errno,
// which waits for the lock when waits is set, and locks the bytes of range)
// unless the process already holds one that covers it. Returns 0, or -1 with
// errno.
template <typename Take>
int take_process_lock(int fd, bool exclusive, bool waits, Take take, a_lock_range range = WHOLE_FILE_LOCK_RANGE) {
    switch (process_lock_begin(fd, exclusive, waits)) {
        case e_process_lock_step::HELD:
            return 0;
        case e_process_lock_step::FAILED:
            return -1;
        case e_process_lock_step::TAKE:
            break;
    }
    const int result = take();
    process_lock_end(fd, exclusive, result == 0, range);
    return result;
}

struct a_file_mutex;

// Holds, for the life of a scope, the mutex the process keeps for the file
// open on fd (device and inode), waiting while another thread holds it. A
// caller holds it for one call of its own, never from one call to the next
// (the INI file object's calls that hold it: config/file/inifile.h), so that
// a thread holding two objects of one file never waits on itself. The thread
// holding it may take it again (one call's nested steps). A forked child
// holds only what the forking thread held.
class InodeMutexHold {
public:
    explicit InodeMutexHold(int fd);
    ~InodeMutexHold();
    InodeMutexHold(const InodeMutexHold&) = delete;
    InodeMutexHold& operator=(const InodeMutexHold&) = delete;

    // True when the mutex is held; false with errno when fd could not be
    // examined (EBADF, ...) or the record could not grow (ENOMEM).
    bool held() const { return file_ != nullptr; }

private:
    a_file_mutex* file_;
};
