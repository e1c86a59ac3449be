// The C library's file calls behind the seam of posixsyscalls.h.
#include "core/posix/posixsyscalls.h"

#include <cstdlib>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

namespace {

// open, openat and fcntl take variable arguments; these give them fixed signatures.
int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
// fcntl reads its third argument through varargs; this wrapper passes the flock record for the
// record-lock commands (F_SETLK, F_SETLKW, F_GETLK) with a fixed type a test can replace.
int system_fcntl_lock(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }
int system_fcntl_get(int fd, int command) { return ::fcntl(fd, command); }
// posix_fallocate gives its error as the result; the table's calls set errno.
int system_fallocate(int fd, off_t offset, off_t length) {
    // posix_fallocate returns the error number and leaves errno alone, unlike the calls around it.
    const int error = ::posix_fallocate(fd, offset, length);
    if (error == 0) return 0;
    // Moving it into errno lets callers and retry_interrupted treat this entry as they do the
    // others: ENOSPC, say, becomes -1 with errno ENOSPC.
    errno = error;
    return -1;
}
// The mode is always passed; openat reads it only when flags create a file (O_CREAT, O_TMPFILE).
int system_openat(int dir_fd, const char* path, int flags, mode_t mode) { return ::openat(dir_fd, path, flags, mode); }

}  // namespace

// constinit makes the table constant-initialized, so it holds the C library's calls before any
// static constructor can call through it; designated entries must follow the struct's declaration
// order, and tests swap them at run time with ScopedOverride.
constinit PosixSyscalls posix_syscalls = {
    .open = system_open,
    .creat = ::creat,
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .lseek = ::lseek,
    .truncate = ::truncate,
    .ftruncate = ::ftruncate,
    .lockf = ::lockf,
    .fcntl_lock = system_fcntl_lock,
    .fcntl_get = system_fcntl_get,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstat = ::fstat,
    .access = ::access,
    .chmod = ::chmod,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .chdir = ::chdir,
    .getcwd = ::getcwd,
    .realpath = ::realpath,
    .readlink = ::readlink,
    .mkdir = ::mkdir,
    .rename = ::rename,
    .unlink = ::unlink,
    .utime = ::utime,
    .fsync = ::fsync,
    .fdatasync = ::fdatasync,
    .fallocate = system_fallocate,
    .umask = ::umask,
    .fopen = ::fopen,
    .fclose = ::fclose,
    .fgets = ::fgets,
    .fputs = ::fputs,
    .fflush = ::fflush,
    .mmap = ::mmap,
    .munmap = ::munmap,
    .sleep = ::sleep,
    .rmdir = ::rmdir,
    .openat = system_openat,
    .fstatat = ::fstatat,
    .statx = ::statx,
    .unlinkat = ::unlinkat,
    .fdopendir = ::fdopendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .statvfs = ::statvfs,
    .getpagesize = ::getpagesize,
    .mkdirat = ::mkdirat,
    .renameat = ::renameat,
    .readlinkat = ::readlinkat,
    .flock = ::flock,
    .fdopen = ::fdopen,
    .faccessat = ::faccessat,
    .fgetxattr = ::fgetxattr,
    .fsetxattr = ::fsetxattr,
    .fremovexattr = ::fremovexattr,
    .nanosleep = ::nanosleep,
};
