// The process's record locks, kept across its descriptors (see posixlocks.h).
#include "core/posix/posixlocks.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/keep_errno.h"
#include "core/posix/posixsyscalls.h"
#include "platform/hrtime.h"
#include "platform/lwp_mutex.h"

// One file's mutex for the threads of the process (see InodeMutexHold).
struct a_file_mutex {
    uint64_t device;
    uint64_t inode;
    lwp_mutex_t mutex;
    uint64_t owner;  // under registry_mutex: the number of the thread holding mutex, when owned
    bool owned;
    unsigned depth;  // the owner's holds, nested
    unsigned users;  // threads holding or waiting for it; it goes at 0
    a_file_mutex* next;
};

namespace {

// What one descriptor does on its file.
enum class Role {
    NONE,            // it holds nothing yet: its first request is being made
    HOLDS_READ,      // it holds a read lock
    HOLDS_WRITE,     // it holds a write lock
    AWAITING_CLOSE,  // its owner closed it; it closes with the last holder
};

struct Descriptor {
    uint64_t device;
    uint64_t inode;
    int fd;
    Role role;
    bool asking;      // a request of this descriptor is being made
    bool in_kernel;   // that request waits in the kernel for the lock
    int reuse_flags;  // AWAITING_CLOSE: its access mode and status flags; -1 when no open may take it
    uint64_t holder;  // HOLDS_READ, HOLDS_WRITE: the number of the thread whose request took or joined the lock
    Descriptor* next;
};

// The process's turn at one file's lock, kept while a descriptor of the file
// holds a lock or asks for one.
struct Turn {
    uint64_t device;
    uint64_t inode;
    bool kernel_waits;  // a request waits in the kernel for the lock
    hrtime_t taken_at;  // when the process last took the lock, holding none of it before
    unsigned joins;     // requests of other threads granted since then
    // The bytes the process holds write-locked in the kernel, as its write
    // requests took them; empty (start == end) once that lock became a read lock.
    a_lock_range write_locked;
    Turn* next;
};

constexpr hrtime_t NANOSECONDS_PER_MILLISECOND = 1000000;

// Every descriptor with a role, every turn and every file mutex in use, under
// registry_mutex; registry_changed is broadcast whenever a request ends or a
// lock goes.
lwp_mutex_t registry_mutex;
lwp_cond_t registry_changed;
Descriptor* registry = nullptr;
Turn* turns = nullptr;
a_file_mutex* file_mutexes = nullptr;
pthread_once_t fork_handlers_once = PTHREAD_ONCE_INIT;

// The open flags a descriptor put off may be handed out for, when they are
// its own: the access mode and the status flags.
constexpr int REUSED_FLAGS = O_ACCMODE | O_APPEND | O_NONBLOCK | O_SYNC | O_DSYNC | O_DIRECT | O_NOATIME | O_ASYNC;
// Open flags that ask nothing of an open of an existing file beyond the
// descriptor itself (close-on-exec is checked on the descriptor).
constexpr int FLAGS_A_REUSE_MEETS = REUSED_FLAGS | O_CREAT | O_CLOEXEC | O_LARGEFILE | O_NOCTTY;

// The calling thread's number, drawn once from a count of the process: no
// other thread has it, unlike its pthread_t, which a thread started after it
// ended may get.
uint64_t this_thread_number() {
    static std::atomic<uint64_t> numbers_drawn{0};
    thread_local const uint64_t number = ++numbers_drawn;
    return number;
}

bool holds(const Descriptor& entry) { return entry.role == Role::HOLDS_READ || entry.role == Role::HOLDS_WRITE; }

bool same_file(const Descriptor& a, const Descriptor& b) { return a.device == b.device && a.inode == b.inode; }

// The open descriptor fd as recorded; NULL when it has no role.
Descriptor* find_descriptor(int fd) {
    for (Descriptor* entry = registry; entry != nullptr; entry = entry->next)
        if (entry->fd == fd && entry->role != Role::AWAITING_CLOSE) return entry;
    return nullptr;
}

// True when a descriptor of file holds a lock (a write lock, when write_only).
bool process_holds(const Descriptor& file, bool write_only) {
    for (const Descriptor* entry = registry; entry != nullptr; entry = entry->next)
        if (same_file(*entry, file) && (write_only ? entry->role == Role::HOLDS_WRITE : holds(*entry))) return true;
    return false;
}

// True when the calling thread holds a lock through a descriptor (of any file).
bool thread_holds_a_lock() {
    for (const Descriptor* entry = registry; entry != nullptr; entry = entry->next)
        if (holds(*entry) && entry->holder == this_thread_number()) return true;
    return false;
}

// Records that entry holds the lock asked for, for the calling thread.
void grant(Descriptor& entry, bool exclusive) {
    if (entry.role != Role::HOLDS_WRITE) entry.role = exclusive ? Role::HOLDS_WRITE : Role::HOLDS_READ;
    entry.holder = this_thread_number();
}

// True when a descriptor of file other than except holds a lock or asks for one.
bool file_is_busy(const Descriptor& file, const Descriptor* except) {
    for (const Descriptor* entry = registry; entry != nullptr; entry = entry->next)
        if (entry != except && same_file(*entry, file) && (holds(*entry) || entry->asking)) return true;
    return false;
}

// True when a request for a lock on file is being made.
bool file_is_asked_for(const Descriptor& file) {
    for (const Descriptor* entry = registry; entry != nullptr; entry = entry->next)
        if (same_file(*entry, file) && entry->asking) return true;
    return false;
}

// The turn of file; NULL when none is kept.
Turn* find_turn(const Descriptor& file) {
    for (Turn* turn = turns; turn != nullptr; turn = turn->next)
        if (turn->device == file.device && turn->inode == file.inode) return turn;
    return nullptr;
}

// True while other threads may join the lock the process holds on file.
bool turn_open(const Turn* turn) {
    return turn == nullptr ||
           (turn->joins < PROCESS_LOCK_TURN_JOINS &&
            gethrtime() - turn->taken_at < PROCESS_LOCK_TURN_MILLISECONDS * NANOSECONDS_PER_MILLISECOND);
}

// Drops the turn of file once no descriptor of it holds a lock or asks for one.
void forget_idle_turn(const Descriptor& file) {
    if (file_is_busy(file, nullptr)) return;
    for (Turn** link = &turns; *link != nullptr; link = &(*link)->next) {
        if ((*link)->device == file.device && (*link)->inode == file.inode) {
            Turn* gone = *link;
            *link = gone->next;
            delete gone;
            return;
        }
    }
}

void unlink_descriptor(Descriptor* gone) {
    for (Descriptor** link = &registry; *link != nullptr; link = &(*link)->next) {
        if (*link == gone) {
            *link = gone->next;
            delete gone;
            return;
        }
    }
}

// Closes the descriptors of file that wait for the last holder.
void close_waiting_descriptors(const Descriptor& file) {
    for (Descriptor** link = &registry; *link != nullptr;) {
        Descriptor* entry = *link;
        if (entry->role == Role::AWAITING_CLOSE && same_file(*entry, file)) {
            *link = entry->next;
            posix_syscalls.close(entry->fd);
            delete entry;
        } else {
            link = &entry->next;
        }
    }
}

// The access mode and status flags under which an open may take fd once its
// close is put off; -1 when none may (it is not close-on-exec, or cannot be examined).
int reuse_flags_of(int fd) {
    const int descriptor_flags = posix_syscalls.fcntl_get(fd, F_GETFD);
    if (descriptor_flags == -1 || (descriptor_flags & FD_CLOEXEC) == 0) return -1;
    const int flags = posix_syscalls.fcntl_get(fd, F_GETFL);
    return flags == -1 ? -1 : flags & REUSED_FLAGS;
}

// A descriptor put off that an open with flags may take, of file when given
// (else of any file); NULL when there is none.
Descriptor* find_reusable(int flags, const Descriptor* file) {
    for (Descriptor* entry = registry; entry != nullptr; entry = entry->next)
        if (entry->role == Role::AWAITING_CLOSE && entry->reuse_flags == (flags & REUSED_FLAGS) &&
            (file == nullptr || same_file(*entry, *file)))
            return entry;
    return nullptr;
}

// True when the calling thread holds entry.
bool held_here(const a_file_mutex& entry) { return entry.owned && entry.owner == this_thread_number(); }

bool is_empty(const a_lock_range& range) { return range.start >= range.end; }

// Adds range, which a write request of the process took in the kernel, to
// the bytes the turn records as write-locked (from the lowest start to the
// highest end).
void note_write_lock(Turn& turn, const a_lock_range& range) {
    if (is_empty(turn.write_locked)) {
        turn.write_locked = range;
        return;
    }
    if (range.start < turn.write_locked.start) turn.write_locked.start = range.start;
    if (range.end > turn.write_locked.end) turn.write_locked.end = range.end;
}

// Asks for a read lock on the bytes of range of the file open on fd, without
// waiting. True when it was granted.
bool lock_for_reading(int fd, const a_lock_range& range) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = range.start;
    lock.l_len = range.end - range.start;
    return retry_interrupted([&] { return posix_syscalls.fcntl_lock(fd, F_SETLK, &lock); }) == 0;
}

// Turns the write lock the process holds on file into a read lock over the
// same bytes once no descriptor holds it and no request is being made (see
// posixlocks.h), through a descriptor of the file open for reading. No other
// process's lock conflicts: the bytes are the process's own. Refused by every
// descriptor (ENOLCK), the record stays for the next call to try again.
void settle_write_lock(const Descriptor& file) {
    Turn* turn = find_turn(file);
    if (turn == nullptr || is_empty(turn->write_locked)) return;
    if (process_holds(file, true) || file_is_asked_for(file)) return;
    for (const Descriptor* entry = registry; entry != nullptr; entry = entry->next) {
        if (same_file(*entry, file) && lock_for_reading(entry->fd, turn->write_locked)) {
            turn->write_locked = {};
            return;
        }
    }
}

// In a forked child, which holds none of its parent's locks: the descriptors
// waiting for a holder are its own copies and close now; the record and the
// turns start empty. Of the file mutexes only those the forking thread holds
// stay (held); the threads that held or awaited the others are not in the
// child, nor are those that waited for a lock.
void forget_parents_locks() {
    registry_mutex = lwp_mutex_t{};
    registry_changed = lwp_cond_t{};
    while (turns != nullptr) {
        Turn* turn = turns;
        turns = turn->next;
        delete turn;
    }
    while (registry != nullptr) {
        Descriptor* entry = registry;
        registry = entry->next;
        if (entry->role == Role::AWAITING_CLOSE) posix_syscalls.close(entry->fd);
        delete entry;
    }
    for (a_file_mutex** link = &file_mutexes; *link != nullptr;) {
        a_file_mutex* entry = *link;
        if (held_here(*entry)) {
            entry->mutex = lwp_mutex_t{};
            _lwp_mutex_lock(&entry->mutex);
            entry->users = 1;
            link = &entry->next;
        } else {
            *link = entry->next;
            delete entry;
        }
    }
}

void take_registry_for_fork() { _lwp_mutex_lock(&registry_mutex); }
void give_registry_after_fork() { _lwp_mutex_unlock(&registry_mutex); }

void install_fork_handlers() { pthread_atfork(take_registry_for_fork, give_registry_after_fork, forget_parents_locks); }

// The device and inode of the file open on fd, into file. False with errno.
bool identify(int fd, Descriptor& file) {
    struct stat status;
    if (retry_interrupted([&] { return posix_syscalls.fstat(fd, &status); }) == -1) return false;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return true;
}

// The mutex of file in use; NULL when no thread holds or awaits it.
a_file_mutex* find_file_mutex(const Descriptor& file) {
    for (a_file_mutex* entry = file_mutexes; entry != nullptr; entry = entry->next)
        if (entry->device == file.device && entry->inode == file.inode) return entry;
    return nullptr;
}

}  // namespace

e_process_lock_step process_lock_begin(int fd, bool exclusive, bool waits) {
    pthread_once(&fork_handlers_once, install_fork_handlers);
    Descriptor file{};
    if (!identify(fd, file)) return e_process_lock_step::FAILED;
    LwpMutexLock hold(&registry_mutex);
    for (;;) {
        Descriptor* entry = find_descriptor(fd);
        if (entry == nullptr) {
            entry =
                new (std::nothrow) Descriptor{file.device, file.inode, fd, Role::NONE, false, false, -1, {}, registry};
            if (entry == nullptr) {
                errno = ENOMEM;
                return e_process_lock_step::FAILED;
            }
            registry = entry;
        }
        Turn* turn = find_turn(file);
        if (process_holds(file, true) || (!exclusive && process_holds(file, false))) {
            const bool exempt = thread_holds_a_lock();
            if (!waits || exempt || turn_open(turn)) {
                if (!exempt && turn != nullptr) ++turn->joins;
                grant(*entry, exclusive);
                return e_process_lock_step::HELD;
            }
        } else if (!waits || turn == nullptr || !turn->kernel_waits) {
            if (turn == nullptr) {
                turn = new (std::nothrow) Turn{file.device, file.inode, false, 0, 0, {}, turns};
                if (turn == nullptr) {
                    if (entry->role == Role::NONE) unlink_descriptor(entry);
                    errno = ENOMEM;
                    return e_process_lock_step::FAILED;
                }
                turns = turn;
            }
            entry->asking = true;
            entry->in_kernel = waits;
            if (waits) turn->kernel_waits = true;
            return e_process_lock_step::TAKE;
        }
        _lwp_cond_wait(&registry_changed, &registry_mutex);
    }
}

void process_lock_end(int fd, bool exclusive, bool taken, a_lock_range range) {
    keeping_errno([&] {
        LwpMutexLock hold(&registry_mutex);
        _lwp_cond_broadcast(&registry_changed);
        Descriptor* entry = find_descriptor(fd);
        if (entry == nullptr) return;
        Turn* turn = find_turn(*entry);
        if (entry->in_kernel && turn != nullptr) turn->kernel_waits = false;
        entry->asking = false;
        entry->in_kernel = false;
        const Descriptor file = *entry;
        if (taken) {
            if (turn != nullptr && !process_holds(file, false)) {
                turn->taken_at = gethrtime();
                turn->joins = 0;
            }
            if (turn != nullptr && exclusive) note_write_lock(*turn, range);
            grant(*entry, exclusive);
        } else if (entry->role == Role::NONE) {
            unlink_descriptor(entry);
            if (!file_is_busy(file, nullptr)) close_waiting_descriptors(file);
            forget_idle_turn(file);
        }
        settle_write_lock(file);
    });
}

namespace {

// True when fd only holds its file by path (O_PATH): the kernel drops no
// record lock when such a descriptor is closed.
bool held_by_path_only(int fd) {
    const int flags = posix_syscalls.fcntl_get(fd, F_GETFL);
    return flags != -1 && (flags & O_PATH) != 0;
}

}  // namespace

int process_lock_close(int fd) {
    LwpMutexLock hold(&registry_mutex);
    if (registry == nullptr) {
        errno = 0;
        return posix_syscalls.close(fd);
    }
    Descriptor* entry = find_descriptor(fd);
    Descriptor file{};
    if (entry != nullptr) {
        file = *entry;
    } else if (held_by_path_only(fd) || !identify(fd, file)) {
        errno = 0;
        return posix_syscalls.close(fd);
    }
    if (file_is_busy(file, entry)) {
        if (entry == nullptr) {
            entry =
                new (std::nothrow) Descriptor{file.device, file.inode, fd, Role::NONE, false, false, -1, {}, registry};
            if (entry == nullptr) {
                errno = ENOMEM;
                return -1;
            }
            registry = entry;
        }
        entry->role = Role::AWAITING_CLOSE;
        entry->reuse_flags = reuse_flags_of(fd);
        // The others keep what they hold; a write lock none of them holds becomes a read lock.
        settle_write_lock(file);
        return 0;
    }
    if (entry != nullptr) unlink_descriptor(entry);
    close_waiting_descriptors(file);
    forget_idle_turn(file);
    errno = 0;
    const int closed = posix_syscalls.close(fd);
    // The lock is gone: threads waiting for the process to let go ask again.
    keeping_errno([] { _lwp_cond_broadcast(&registry_changed); });
    return closed;
}

int process_lock_reuse(int dir_fd, const char* path, int flags) {
    if ((flags & ~FLAGS_A_REUSE_MEETS) != 0) return -1;
    {
        LwpMutexLock hold(&registry_mutex);
        if (find_reusable(flags, nullptr) == nullptr) return -1;
    }
    return keeping_errno([&] {
        struct stat status;
        if (retry_interrupted([&] { return posix_syscalls.fstatat(dir_fd, path, &status, 0); }) == -1) return -1;
        const Descriptor file{status.st_dev, status.st_ino, -1, Role::NONE, false, false, -1, {}, nullptr};
        int fd = -1;
        {
            LwpMutexLock hold(&registry_mutex);
            Descriptor* entry = find_reusable(flags, &file);
            if (entry == nullptr) return -1;
            fd = entry->fd;
            unlink_descriptor(entry);
        }
        if (retry_interrupted([&] { return posix_syscalls.lseek(fd, 0, SEEK_SET); }) == 0) return fd;
        process_lock_close(fd);
        return -1;
    });
}

InodeMutexHold::InodeMutexHold(int fd) : file_(nullptr) {
    pthread_once(&fork_handlers_once, install_fork_handlers);
    Descriptor file{};
    if (!identify(fd, file)) return;
    a_file_mutex* entry = nullptr;
    {
        LwpMutexLock hold(&registry_mutex);
        entry = find_file_mutex(file);
        if (entry != nullptr && held_here(*entry)) {
            ++entry->depth;
            file_ = entry;
            return;
        }
        if (entry == nullptr) {
            entry = new (std::nothrow) a_file_mutex{file.device, file.inode, {}, {}, false, 0, 0, file_mutexes};
            if (entry == nullptr) {
                errno = ENOMEM;
                return;
            }
            file_mutexes = entry;
        }
        ++entry->users;
    }
    _lwp_mutex_lock(&entry->mutex);
    LwpMutexLock hold(&registry_mutex);
    entry->owner = this_thread_number();
    entry->owned = true;
    entry->depth = 1;
    file_ = entry;
}

InodeMutexHold::~InodeMutexHold() {
    if (file_ == nullptr) return;
    LwpMutexLock hold(&registry_mutex);
    if (--file_->depth > 0) return;
    file_->owned = false;
    _lwp_mutex_unlock(&file_->mutex);
    if (--file_->users > 0) return;
    for (a_file_mutex** link = &file_mutexes; *link != nullptr; link = &(*link)->next) {
        if (*link == file_) {
            *link = file_->next;
            delete file_;
            return;
        }
    }
}
