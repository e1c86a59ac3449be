// The process's record locks, kept across its descriptors (see posixlocks.h).
#include "core/posixlocks.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/keep_errno.h"
#include "core/posixsyscalls.h"
#include "platform/lwp_mutex.h"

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
    bool asking;  // a request of this descriptor is being made
    Descriptor* next;
};

// Every descriptor with a role, under registry_mutex.
lwp_mutex_t registry_mutex;
Descriptor* registry = nullptr;
pthread_once_t fork_handlers_once = PTHREAD_ONCE_INIT;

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

// Turns the process's lock over the whole file open on fd into a read lock.
// Never waits: a lock the process holds is only made weaker.
void weaken_to_read_lock(int fd) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    retry_interrupted([&] { return posix_syscalls.fcntl_lock(fd, F_SETLK, &lock); });
}

// In a forked child, which holds none of its parent's locks: the descriptors
// waiting for a holder are its own copies and close now; the record starts empty.
void forget_parents_locks() {
    registry_mutex = lwp_mutex_t{};
    while (registry != nullptr) {
        Descriptor* entry = registry;
        registry = entry->next;
        if (entry->role == Role::AWAITING_CLOSE) posix_syscalls.close(entry->fd);
        delete entry;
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

}  // namespace

e_process_lock_step process_lock_begin(int fd, bool exclusive) {
    pthread_once(&fork_handlers_once, install_fork_handlers);
    Descriptor file{};
    if (!identify(fd, file)) return e_process_lock_step::FAILED;
    LwpMutexLock hold(&registry_mutex);
    Descriptor* entry = find_descriptor(fd);
    if (entry == nullptr) {
        entry = new (std::nothrow) Descriptor{file.device, file.inode, fd, Role::NONE, false, registry};
        if (entry == nullptr) {
            errno = ENOMEM;
            return e_process_lock_step::FAILED;
        }
        registry = entry;
    }
    if (process_holds(*entry, true) || (!exclusive && process_holds(*entry, false))) {
        if (entry->role != Role::HOLDS_WRITE) entry->role = exclusive ? Role::HOLDS_WRITE : Role::HOLDS_READ;
        return e_process_lock_step::HELD;
    }
    entry->asking = true;
    return e_process_lock_step::TAKE;
}

void process_lock_end(int fd, bool exclusive, bool taken) {
    keeping_errno([&] {
        LwpMutexLock hold(&registry_mutex);
        Descriptor* entry = find_descriptor(fd);
        if (entry == nullptr) return;
        entry->asking = false;
        if (taken) {
            if (entry->role != Role::HOLDS_WRITE) entry->role = exclusive ? Role::HOLDS_WRITE : Role::HOLDS_READ;
            return;
        }
        if (entry->role != Role::NONE) return;
        const Descriptor file = *entry;
        unlink_descriptor(entry);
        if (!file_is_busy(file, nullptr)) close_waiting_descriptors(file);
    });
}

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
    } else if (!identify(fd, file)) {
        errno = 0;
        return posix_syscalls.close(fd);
    }
    if (file_is_busy(file, entry)) {
        if (entry == nullptr) {
            entry = new (std::nothrow) Descriptor{file.device, file.inode, fd, Role::NONE, false, registry};
            if (entry == nullptr) {
                errno = ENOMEM;
                return -1;
            }
            registry = entry;
        } else if (entry->role == Role::HOLDS_WRITE) {
            // The others keep what they hold; a write lock none of them holds
            // becomes a read lock. While one of them is asking, its request may
            // already have taken effect: the lock then stays as it is.
            entry->role = Role::NONE;
            if (!process_holds(file, true) && !file_is_asked_for(file)) weaken_to_read_lock(fd);
        }
        entry->role = Role::AWAITING_CLOSE;
        return 0;
    }
    if (entry != nullptr) unlink_descriptor(entry);
    close_waiting_descriptors(file);
    errno = 0;
    return posix_syscalls.close(fd);
}
