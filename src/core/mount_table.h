// The system tables the drive-type probe reads: the file-system table (what is
// mounted where, from which device, of which type), the file system that holds
// a path, the device numbers of device nodes, and the device table (one
// ':'-separated line per device with its attributes). A provider answers them;
// the default reads the running Linux system, and tests put fixture tables in
// its place.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry of the file-system table; a field the entry lacks is NULL.
struct a_mount_entry {
    const char* special;       // the device or remote resource that is mounted
    const char* check_device;  // the device node the file system lives on; NULL for remote and virtual ones
    const char* mount_point;
    const char* type;  // the file-system type name, such as "ext4" or "nfs"
};

// Called with each entry (or line) in table order and the caller's context;
// returning false stops the walk. The texts live only for the call.
using MountEntryVisitor = bool (*)(const a_mount_entry& entry, void* context);
using DeviceLineVisitor = bool (*)(const char* line, void* context);

class MountTableProvider {
public:
    virtual ~MountTableProvider() = default;

    // Visits the file-system table's entries front to back. Returns false,
    // visiting nothing, when the table cannot be read.
    virtual bool walk_file_systems(MountEntryVisitor visit, void* context) = 0;

    // Describes the file system that holds the resolved path: its type name
    // into (type, size), NUL-terminated, and in *id the device number that its
    // device node carries. Returns false (type and *id unspecified) when the
    // path cannot be examined or the name does not fit.
    virtual bool file_system_of(const char* path, char* type, unsigned size, uint64_t* id) = 0;

    // Stores in *number the device number the device node at device carries.
    // Returns false when device is not a device node or cannot be examined.
    virtual bool device_number_of(const char* device, uint64_t* number) = 0;

    // Visits the device table's lines front to back, each without its line
    // end: "alias:character device:block device:path name:attributes", where
    // the attributes are pairs name="value" and a line starting with '#' is a
    // comment. Returns false, visiting nothing, when there is no table.
    virtual bool walk_device_lines(DeviceLineVisitor visit, void* context) = 0;
};

// The Linux tables. The file-system table is the mount list (each entry's
// check device is its source when that is a path); the file system of a path is
// the mount whose mount point is the longest whole-component prefix of it (its
// type by family name: "nfs4" is "nfs", "smb3" is "cifs"), the id its stat
// device number. The device table is made from the mount list and
// sysfs: one line per mounted device node whose kernel device appears in the
// block-device folder, with type "dpart" for a partition, "diskette" for a
// removable medium and "disk" otherwise.
class LinuxMountTable : public MountTableProvider {
public:
    // Reads the mount list at mounts_path and the block devices under
    // block_devices_dir; both texts must outlive the object.
    explicit LinuxMountTable(const char* mounts_path = "/proc/self/mounts",
                             const char* block_devices_dir = "/sys/class/block");

    bool walk_file_systems(MountEntryVisitor visit, void* context) override;
    bool file_system_of(const char* path, char* type, unsigned size, uint64_t* id) override;
    bool device_number_of(const char* device, uint64_t* number) override;
    bool walk_device_lines(DeviceLineVisitor visit, void* context) override;

private:
    const char* mounts_path_;
    const char* block_devices_dir_;
};

// The length of mount_point when it is path's leading run of whole components
// ("/usr" holds "/usr" and "/usr/x" but not "/usr2/x"; "/" holds every absolute
// path), else 0. A mount point's longest match names the file system of a path.
size_t mount_prefix_length(const char* mount_point, const char* path);

// The provider in use: the one set for testing, else a LinuxMountTable over the
// running system. Never fails.
MountTableProvider& mount_table_provider();

// Makes mount_table_provider answer provider (NULL restores the system's
// tables). The caller keeps ownership; tests use it to inject fixture tables.
void set_mount_table_provider_for_testing(MountTableProvider* provider);
