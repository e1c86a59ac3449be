/*
 * Reports free and total space through statvfs and the physical drive through get_drive. The two
 * access-rights hooks do nothing and return 1.
 */
#include "files/fileutil_disk.h"

#include <cerrno>

#include "core/posix/posixfs.h"
#include "files/uxdrvtype.h"
#include "platform/host_identity.h"

unsigned DiskFreeSpace(const char* path, unsigned long long* free_bytes, unsigned long long* total_bytes, unsigned) {
    if (path == nullptr) {
        errno = EINVAL;
        return 0;
    }
    struct statvfs file_system;
    if (_posix_statvfs(path, &file_system) != 0) return 0;
    // Example: f_frsize 0 and f_bsize 4096 give a 4096-byte unit.
    const unsigned long long unit = file_system.f_frsize != 0 ? file_system.f_frsize : file_system.f_bsize;
    const bool root = current_effective_user_id() == 0;
    // For root, f_bfree also counts blocks reserved from unprivileged users, so root sees at least
    // as much free space.
    if (free_bytes != nullptr) *free_bytes = (root ? file_system.f_bfree : file_system.f_bavail) * unit;
    if (total_bytes != nullptr) *total_bytes = file_system.f_blocks * unit;
    return 1;
}

long GetPhysicalDrive(const char* path) { return get_drive(path); }

unsigned MakeDirectoryAccessible(const char*) { return 1; }

unsigned SetFileSecurityInfo(const char*) { return 1; }
