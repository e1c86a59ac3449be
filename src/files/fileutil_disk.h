// Free space and physical drive of the disk that holds a path, and the
// access-rights hooks that have nothing to do on this platform.
#pragma once

// Stores the bytes free and the bytes in all of the file system that holds path
// (statvfs): free counts the blocks available to unprivileged users, or every
// free block when the effective user is root; the unit is the fragment size, or
// the block size when that is 0. NULL result pointers are skipped; the fourth
// argument is ignored. Returns 1; 0 (errno from the system) when path is NULL
// or statvfs fails.
unsigned DiskFreeSpace(const char* path, unsigned long long* free_bytes, unsigned long long* total_bytes, unsigned);

// The disk controller and target that hold path, as get_drive gives them, or -1.
long GetPhysicalDrive(const char* path);

// Nothing to do on this platform; returns 1.
unsigned MakeDirectoryAccessible(const char* path);

// Nothing to do on this platform; returns 1.
unsigned SetFileSecurityInfo(const char* path);
