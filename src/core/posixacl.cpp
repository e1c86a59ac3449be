// Extended attributes and the access ACL, all through posix_syscalls.
#include "core/posixacl.h"

#include <cerrno>

#include "core/keep_errno.h"
#include "core/posixsyscalls.h"
#include "core/utmem.h"

namespace {

// The attribute in which Linux keeps a file's access ACL.
constexpr char ACCESS_ACL[] = "system.posix_acl_access";

// True for the errors with which a file answers that it holds no such
// attribute, or its file system keeps none (ENOTSUP is EOPNOTSUPP on Linux).
bool attribute_absent(int error) { return error == ENODATA || error == ENOTSUP; }

}  // namespace

ssize_t _posix_fgetxattr(int fd, const char* name, void* value, size_t size) {
    return retry_interrupted([&] { return posix_syscalls.fgetxattr(fd, name, value, size); });
}

int _posix_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return retry_interrupted([&] { return posix_syscalls.fsetxattr(fd, name, value, size, flags); });
}

int _posix_fremovexattr(int fd, const char* name) {
    return retry_interrupted([&] { return posix_syscalls.fremovexattr(fd, name); });
}

int _posix_copy_access_acl(int from_fd, int to_fd) {
    const ssize_t size = _posix_fgetxattr(from_fd, ACCESS_ACL, nullptr, 0);
    if (size == -1 && !attribute_absent(errno)) return -1;
    if (size <= 0) return _posix_fremovexattr(to_fd, ACCESS_ACL) == 0 || attribute_absent(errno) ? 0 : -1;
    void* acl = ut_alloc(static_cast<unsigned>(size));
    if (acl == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    const ssize_t length = _posix_fgetxattr(from_fd, ACCESS_ACL, acl, static_cast<size_t>(size));
    const int copied = length == -1 ? -1 : _posix_fsetxattr(to_fd, ACCESS_ACL, acl, static_cast<size_t>(length), 0);
    keeping_errno([&] { ut_free(acl); });
    return copied;
}
