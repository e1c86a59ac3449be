// A file's extended attributes through the seam of posixsyscalls.h, and its
// access ACL given to another file.
#pragma once

#include <cstddef>
#include <sys/types.h>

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
