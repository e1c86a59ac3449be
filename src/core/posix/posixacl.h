// A file's extended attributes through the seam of posixsyscalls.h, and its
// access ACL: read, given to another file, and asked who may write the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "core/posix/posixstatbuf.h"

// One entry of a POSIX ACL.
struct a_posix_acl_entry {
    uint16_t tag;          // one of POSIX_ACL_USER_OBJ ... POSIX_ACL_OTHER
    uint16_t permissions;  // read (4), POSIX_ACL_WRITE, execute (1)
    uint32_t id;           // the user or group of a POSIX_ACL_USER or POSIX_ACL_GROUP entry
};

// The tags of the entries: the file's owner, a named user, the file's group,
// a named group, the mask (the most a named user's, the file group's or a
// named group's entry grants), everyone else.
constexpr uint16_t POSIX_ACL_USER_OBJ = 0x01, POSIX_ACL_USER = 0x02, POSIX_ACL_GROUP_OBJ = 0x04, POSIX_ACL_GROUP = 0x08,
                   POSIX_ACL_MASK = 0x10, POSIX_ACL_OTHER = 0x20;
constexpr uint16_t POSIX_ACL_WRITE = 2;

// fgetxattr(fd, name, value, size): the attribute's value into value, or its
// size when size is 0; retried while interrupted. Returns the bytes, or -1
// with errno (ENODATA: no such attribute; ENOTSUP: the file system keeps none).
ssize_t _posix_fgetxattr(int fd, const char* name, void* value, size_t size);

// fsetxattr(fd, name, value, size, flags), retried while interrupted. Returns
// 0, or -1 with errno.
int _posix_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);

// fremovexattr(fd, name), retried while interrupted. Returns 0, or -1 with
// errno (ENODATA when there was none).
int _posix_fremovexattr(int fd, const char* name);

// Gives the file open on to_fd the access ACL of the file open on from_fd: a
// copy of its entries, or none at all when that file has none (its mode bits
// then say all), so that the ACL to_fd's file inherited from its folder's
// default ACL grants nothing. On a file system without ACLs there is nothing
// to copy. The mode's group bits follow the ACL's mask, as the system keeps
// them. Returns 0, or -1 with errno.
int _posix_copy_access_acl(int from_fd, int to_fd);

// Reads the access ACL of the file open on fd: its entries, in the order the
// system keeps them, in a new ut_alloc array in *entries (free it with
// ut_free), their count in *count; NULL and 0 when the file has none or its
// file system keeps none. Returns 0, or -1 with errno (EINVAL: the attribute
// is not an ACL of the layout Linux keeps).
int _posix_read_access_acl(int fd, a_posix_acl_entry** entries, unsigned* count);

// True when user may write the file open on file_fd, whose status is file,
// as the system's permission check decides it, except that the file's owner
// always may (the owner may change the mode), as root does. For anyone else,
// the ACL entry naming user decides alone; else, when user belongs to the
// file's group or to a group an entry names, the entries of those groups
// decide (one that lets write suffices); else the others' bits. Those entries
// let write only within the mask (the mode's group bits); without an ACL, the
// file group's entry is the mode's group bits. A group whose membership
// cannot be told (user has no password entry, or too many groups) is taken
// for one user may belong to, so that it never turns the system's no into a
// yes. False with errno when the ACL cannot be read, else with errno 0.
bool may_write_file(uint32_t user, int file_fd, const a_posix_statbuf& file);
