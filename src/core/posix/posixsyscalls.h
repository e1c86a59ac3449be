// The one seam between the library and the operating system's file calls.
// Every open/read/write/lseek/fcntl/stat/... of the library goes through the
// table posix_syscalls; a test replaces one entry with ScopedOverride to inject
// a failing write, a short read, EINTR or EOVERFLOW without a broken disk.
#pragma once

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <time.h>
#include <type_traits>
#include <utime.h>

// The plain calls already take 64-bit offsets and sizes on this platform.
static_assert(sizeof(off_t) == 8, "the plain file calls must take 64-bit offsets");

struct PosixSyscalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*creat)(const char* path, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* buf, size_t n);
    ssize_t (*write)(int fd, const void* buf, size_t n);
    ssize_t (*pread)(int fd, void* buf, size_t n, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buf, size_t n, off_t offset);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*truncate)(const char* path, off_t length);
    int (*ftruncate)(int fd, off_t length);
    int (*lockf)(int fd, int function, off_t size);
    int (*fcntl_lock)(int fd, int command, struct flock* lock);
    // fcntl(fd, command) for a command without argument (F_GETFL, F_GETFD).
    int (*fcntl_get)(int fd, int command);
    int (*stat)(const char* path, struct stat* st);
    int (*lstat)(const char* path, struct stat* st);
    int (*fstat)(int fd, struct stat* st);
    int (*access)(const char* path, int mode);
    int (*chmod)(const char* path, mode_t mode);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*chdir)(const char* path);
    char* (*getcwd)(char* buf, size_t size);
    char* (*realpath)(const char* path, char* resolved);
    ssize_t (*readlink)(const char* path, char* buf, size_t size);
    int (*mkdir)(const char* path, mode_t mode);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*utime)(const char* path, const struct utimbuf* times);
    int (*fsync)(int fd);
    int (*fdatasync)(int fd);
    // posix_fallocate, answering as the other calls do: 0, or -1 with errno.
    int (*fallocate)(int fd, off_t offset, off_t length);
    mode_t (*umask)(mode_t mask);
    FILE* (*fopen)(const char* path, const char* mode);
    int (*fclose)(FILE* stream);
    char* (*fgets)(char* buf, int n, FILE* stream);
    int (*fputs)(const char* text, FILE* stream);
    int (*fflush)(FILE* stream);
    void* (*mmap)(void* addr, size_t length, int prot, int flags, int fd, off_t offset);
    int (*munmap)(void* addr, size_t length);
    unsigned (*sleep)(unsigned seconds);
    int (*rmdir)(const char* path);
    int (*openat)(int dir_fd, const char* path, int flags, mode_t mode);
    int (*fstatat)(int dir_fd, const char* path, struct stat* st, int flags);
    int (*statx)(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st);
    int (*unlinkat)(int dir_fd, const char* path, int flags);
    DIR* (*fdopendir)(int fd);
    struct dirent* (*readdir)(DIR* dir);
    int (*closedir)(DIR* dir);
    int (*statvfs)(const char* path, struct statvfs* st);
    int (*getpagesize)();
    int (*mkdirat)(int dir_fd, const char* path, mode_t mode);
    int (*renameat)(int from_dir_fd, const char* from, int to_dir_fd, const char* to);
    ssize_t (*readlinkat)(int dir_fd, const char* path, char* buf, size_t size);
    int (*flock)(int fd, int operation);
    FILE* (*fdopen)(int fd, const char* mode);
    int (*faccessat)(int dir_fd, const char* path, int mode, int flags);
    ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
    int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
    int (*fremovexattr)(int fd, const char* name);
    int (*nanosleep)(const struct timespec* pause, struct timespec* remaining);
};

// The table in use; its entries start as the C library's calls.
extern PosixSyscalls posix_syscalls;

// Replaces one function-pointer slot for the life of the guard and puts the
// previous value back when it ends, e.g.
//   ScopedOverride fail_write(posix_syscalls.write, &write_that_fails);
template <typename Function>
class ScopedOverride {
public:
    ScopedOverride(Function& slot, Function replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
    ~ScopedOverride() { slot_ = saved_; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    Function& slot_;
    Function saved_;
};

// Runs call with errno cleared before each attempt, again while it fails
// (-1, or NULL for a pointer result) with EINTR. Returns the last attempt's result.
template <typename Call>
auto retry_interrupted(Call call) -> decltype(call()) {
    using Result = decltype(call());
    for (;;) {
        errno = 0;
        Result result = call();
        bool failed;
        if constexpr (std::is_pointer_v<Result>) {
            failed = result == nullptr;
        } else {
            failed = result == static_cast<Result>(-1);
        }
        if (!failed || errno != EINTR) {
            return result;
        }
    }
}
