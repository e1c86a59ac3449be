// Extended attributes and the access ACL, all through posix_syscalls.
#include "core/posix/posixacl.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/keep_errno.h"
#include "core/posix/posixsyscalls.h"
#include "core/utmem.h"
#include "platform/endian.h"
#include "platform/user_account.h"

namespace {

// The attribute in which Linux keeps a file's access ACL.
constexpr char ACCESS_ACL[] = "system.posix_acl_access";

// True for the errors with which a file answers that it holds no such
// attribute, or its file system keeps none (ENOTSUP is EOPNOTSUPP on Linux).
bool attribute_absent(int error) { return error == ENODATA || error == ENOTSUP; }

// The layout of the attribute: a 4-byte version, then 8 bytes per entry (tag,
// permissions, id), all little-endian.
constexpr uint32_t ACL_VERSION = 2;
constexpr size_t ACL_HEADER_SIZE = 4;
constexpr size_t ACL_ENTRY_SIZE = 8;

// The access ACL of the file open on fd as the attribute's bytes: a new
// ut_alloc block in *value (free it with ut_free), their count in *length;
// NULL and 0 when the file has none or its file system keeps none. Returns
// 0, or -1 with errno.
int read_access_acl(int fd, void** value, size_t* length) {
    *value = nullptr;
    *length = 0;
    const ssize_t size = _posix_fgetxattr(fd, ACCESS_ACL, nullptr, 0);
    if (size <= 0) return size == 0 || attribute_absent(errno) ? 0 : -1;
    void* bytes = ut_alloc(static_cast<unsigned>(size));
    if (bytes == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    const ssize_t read = _posix_fgetxattr(fd, ACCESS_ACL, bytes, static_cast<size_t>(size));
    if (read <= 0) {
        keeping_errno([&] { ut_free(bytes); });
        return read == 0 || attribute_absent(errno) ? 0 : -1;
    }
    *value = bytes;
    *length = static_cast<size_t>(read);
    return 0;
}

// True when the entries of an access ACL (or, without one, the mode's group
// bits standing for the file group's entry) let user, who is neither root
// nor the file's owner, write the file whose status is file, as the system's
// check decides (see may_write_file). A group whose membership cannot be told
// is taken for one user may belong to: it lets write only through the others'
// bits, and only when its own entry and the mask would let write as well.
bool entries_let_write(uint32_t user, const a_posix_statbuf& file, const a_posix_acl_entry* entries, unsigned count) {
    // The mode's group bits are the mask when the file has an ACL.
    const bool mask_lets_write = (file.mode & S_IWGRP) != 0;
    for (unsigned k = 0; k < count; ++k) {
        if (entries[k].tag == POSIX_ACL_USER && entries[k].id == user)
            return (entries[k].permissions & POSIX_ACL_WRITE) != 0 && mask_lets_write;
    }
    bool member = false;
    bool member_may_write = false;
    bool unknown = false;
    bool unknown_may_deny = false;
    for (unsigned k = 0; k < count; ++k) {
        if (entries[k].tag != POSIX_ACL_GROUP_OBJ && entries[k].tag != POSIX_ACL_GROUP) continue;
        const uint32_t group = entries[k].tag == POSIX_ACL_GROUP_OBJ ? file.group : entries[k].id;
        const bool lets_write = (entries[k].permissions & POSIX_ACL_WRITE) != 0;
        switch (group_membership(user, group)) {
            case e_group_membership::MEMBER:
                member = true;
                member_may_write = member_may_write || lets_write;
                break;
            case e_group_membership::UNKNOWN:
                unknown = true;
                unknown_may_deny = unknown_may_deny || !lets_write;
                break;
            case e_group_membership::NOT_MEMBER:
                break;
        }
    }
    if (member) return member_may_write && mask_lets_write;
    const bool others_let_write = (file.mode & S_IWOTH) != 0;
    if (unknown) return others_let_write && mask_lets_write && !unknown_may_deny;
    return others_let_write;
}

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
    void* acl = nullptr;
    size_t length = 0;
    if (read_access_acl(from_fd, &acl, &length) != 0) return -1;
    if (acl == nullptr) return _posix_fremovexattr(to_fd, ACCESS_ACL) == 0 || attribute_absent(errno) ? 0 : -1;
    const int copied = _posix_fsetxattr(to_fd, ACCESS_ACL, acl, length, 0);
    keeping_errno([&] { ut_free(acl); });
    return copied;
}

int _posix_read_access_acl(int fd, a_posix_acl_entry** entries, unsigned* count) {
    *entries = nullptr;
    *count = 0;
    void* acl = nullptr;
    size_t length = 0;
    if (read_access_acl(fd, &acl, &length) != 0) return -1;
    if (acl == nullptr) return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(acl);
    if (length < ACL_HEADER_SIZE || (length - ACL_HEADER_SIZE) % ACL_ENTRY_SIZE != 0 ||
        load_le32(bytes) != ACL_VERSION) {
        ut_free(acl);
        errno = EINVAL;
        return -1;
    }
    const unsigned found = static_cast<unsigned>((length - ACL_HEADER_SIZE) / ACL_ENTRY_SIZE);
    a_posix_acl_entry* list =
        found == 0 ? nullptr : static_cast<a_posix_acl_entry*>(ut_alloc(found * sizeof(a_posix_acl_entry)));
    for (unsigned k = 0; list != nullptr && k < found; ++k) {
        const unsigned char* entry = bytes + ACL_HEADER_SIZE + k * ACL_ENTRY_SIZE;
        list[k] = {load_le16(entry), load_le16(entry + 2), load_le32(entry + 4)};
    }
    ut_free(acl);
    if (found != 0 && list == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    *entries = list;
    *count = found;
    return 0;
}

bool may_write_file(uint32_t user, int file_fd, const a_posix_statbuf& file) {
    if (user == 0 || user == file.owner) return true;
    errno = 0;
    // Neither the mask (the mode's group bits) nor the others' bits let write.
    if ((file.mode & (S_IWGRP | S_IWOTH)) == 0) return false;
    a_posix_acl_entry* entries = nullptr;
    unsigned count = 0;
    if (_posix_read_access_acl(file_fd, &entries, &count) != 0) return false;
    // Without an ACL, the mode's group bits are the group's own entry.
    const a_posix_acl_entry group_bits{POSIX_ACL_GROUP_OBJ, static_cast<uint16_t>((file.mode >> 3) & 7), 0};
    const bool may = entries == nullptr ? entries_let_write(user, file, &group_bits, 1)
                                        : entries_let_write(user, file, entries, count);
    ut_free(entries);
    errno = 0;
    return may;
}
