// What kind of storage holds a file (remote, fixed disk, removable medium), and
// which disk controller and target it is on.
#pragma once

enum unix_drive_type {
    UNIX_DRIVE_NOT_RESOLVED = 0,  // the path could not be resolved
    UNIX_DRIVE_UNKNOWN = 1,       // "UNKNOWN": the kind could not be determined
    UNIX_DRIVE_CD = 2,            // "CD": optical disc (never classified)
    UNIX_DRIVE_REMOTE = 3,        // "REMOTE": a remote file system
    UNIX_DRIVE_REMOVABLE = 4,     // "REMOVABLE": a removable medium
    UNIX_DRIVE_FIXED = 5,         // "FIXED": a fixed disk
    UNIX_DRIVE_RAMDISK = 6,       // "RAMDISK": memory disk (never classified)
};

// Classifies the storage that holds path: NOT_RESOLVED when path cannot be
// resolved; REMOTE for a file system of type "nfs", "smb", "smbfs" or "cifs";
// FIXED or REMOVABLE by the device table's type of the file system's device;
// UNKNOWN whenever a table, the device or its type cannot be found.
unix_drive_type get_drive_type_for_filename(const char* path);

// Copies the name of path's drive type ("UNKNOWN", "REMOTE", ...) into
// (out, size), cut to size - 1 and NUL-terminated, and returns 1. Returns 0,
// leaving out alone, when path cannot be resolved. Size 0 writes nothing.
unsigned drive_type_prop(char* path, char* out, unsigned size);

// The disk controller and target of the device mounted at the longest mount
// point that contains path, as controller * 65536 + target, for a device named
// "/dev/dsk/c<digit>t<digits>...". Returns -1 when path cannot be resolved,
// the table cannot be read, no mount point contains it, or the device is not
// named so.
long get_drive(const char* path);
