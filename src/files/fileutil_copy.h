// Copying one file to another, a page at a time.
#pragma once

// Copies the bytes of from into to, created with mode 0644 (less the umask) when
// missing; with exclusive set an existing to is refused (EEXIST). An existing to
// is emptied only once it is known to be another file than from: the same file
// (same device and inode, as through a hard or symbolic link) is refused with
// EINVAL and nothing truncated. Returns 1; 0 with errno when an open, read, write
// or the closing of to fails, or the buffer cannot be had. A copy that fails
// part-way leaves the part written in to.
unsigned doFileCopy(const char* from, const char* to, bool exclusive);
