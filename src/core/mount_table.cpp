// The drive-type tables of a Linux system: the mount list and the block
// devices of sysfs, read through the seam, and the provider switch that lets
// tests replace them.
#include "core/mount_table.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mntent.h>
#include <sys/stat.h>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/posix/posixpath.h"

namespace {

// A synthesized device-table line: a kernel name, the device twice and a type.
constexpr size_t DEVICE_LINE_SIZE = 2 * PATH_MAX;

MountTableProvider* testing_provider = nullptr;

// Calls visit(entry) for each mount of the list at mounts_path until it
// returns false. The list's octal escapes ("\040") are decoded. Returns false
// when the list cannot be opened.
template <typename Visit>
bool for_each_mount(const char* mounts_path, Visit visit) {
    FILE* list = _posix_fopen(mounts_path, "r");
    if (list == nullptr) {
        return false;
    }
    struct mntent entry;
    char line[MOUNT_LINE_SIZE];
    while (getmntent_r(list, &entry, line, sizeof line) != nullptr) {
        if (!visit(entry)) {
            break;
        }
    }
    _posix_fclose(list);
    return true;
}

// The base type name of a mount type: the protocol versions of the network
// file systems ("nfs4", "smb3") report the family's name.
const char* base_type_name(const char* type) {
    if (std::strcmp(type, "nfs4") == 0) {
        return "nfs";
    }
    if (std::strcmp(type, "smb3") == 0) {
        return "cifs";
    }
    return type;
}

bool path_exists(const char* path) {
    a_posix_statbuf status;
    return _posix_stat(path, &status) == 0;
}

// True when the first byte of the sysfs flag file at path is '1'.
bool flag_is_set(const char* path) {
    FILE* flag = _posix_fopen(path, "r");
    if (flag == nullptr) {
        return false;
    }
    bool set = std::fgetc(flag) == '1';
    _posix_fclose(flag);
    return set;
}

// The kernel name of the device node at device: the last component of its
// resolved path (so "/dev/mapper/vg-root" gives "dm-0"), or of device itself
// when it cannot be resolved. Writes into (name, size); false when it does not fit.
bool kernel_device_name(const char* device, char* name, size_t size) {
    char resolved[PATH_MAX];
    const char* path = _posix_realpath(device, resolved) != nullptr ? resolved : device;
    const char* last_slash = std::strrchr(path, '/');
    const char* base = last_slash != nullptr ? last_slash + 1 : path;
    return std::snprintf(name, size, "%s", base) < static_cast<int>(size) && base[0] != '\0';
}

// The device-table type of the kernel block device name under
// block_devices_dir, or NULL when sysfs does not list it.
const char* block_device_type(const char* block_devices_dir, const char* name) {
    char path[PATH_MAX];
    auto build = [&](const char* suffix) {
        return std::snprintf(path, sizeof path, "%s/%s%s", block_devices_dir, name, suffix) <
               static_cast<int>(sizeof path);
    };
    if (!build("") || !path_exists(path)) {
        return nullptr;
    }
    bool partition = build("/partition") && path_exists(path);
    // A partition's folder sits inside its disk's, which holds the flag.
    bool removable = build(partition ? "/../removable" : "/removable") && flag_is_set(path);
    if (removable) {
        return "diskette";
    }
    return partition ? "dpart" : "disk";
}

}  // namespace

LinuxMountTable::LinuxMountTable(const char* mounts_path, const char* block_devices_dir)
    : mounts_path_(mounts_path), block_devices_dir_(block_devices_dir) {}

bool LinuxMountTable::walk_file_systems(MountEntryVisitor visit, void* context) {
    return for_each_mount(mounts_path_, [&](const struct mntent& mount) {
        const char* source = mount.mnt_fsname;
        a_mount_entry entry{source, source[0] == '/' ? source : nullptr, mount.mnt_dir, mount.mnt_type};
        return visit(entry, context);
    });
}

bool LinuxMountTable::file_system_of(const char* path, char* type, unsigned size, uint64_t* id) {
    a_posix_statbuf status;
    if (_posix_stat(path, &status) != 0) {
        return false;
    }
    // Later mounts on the same point hide earlier ones, so ties go to the later.
    size_t best_length = 0;
    bool found = false;
    bool type_fits = false;
    bool readable = for_each_mount(mounts_path_, [&](const struct mntent& mount) {
        size_t length = mount_prefix_length(mount.mnt_dir, path);
        if (length != 0 && length >= best_length) {
            best_length = length;
            found = true;
            type_fits = std::snprintf(type, size, "%s", base_type_name(mount.mnt_type)) < static_cast<int>(size);
        }
        return true;
    });
    if (!readable || !found || !type_fits) {
        return false;
    }
    *id = status.device;
    return true;
}

bool LinuxMountTable::device_number_of(const char* device, uint64_t* number) {
    a_posix_statbuf status;
    if (_posix_stat(device, &status) != 0 || !(S_ISBLK(status.mode) || S_ISCHR(status.mode))) {
        return false;
    }
    *number = status.special_device;
    return true;
}

bool LinuxMountTable::walk_device_lines(DeviceLineVisitor visit, void* context) {
    return for_each_mount(mounts_path_, [&](const struct mntent& mount) {
        const char* device = mount.mnt_fsname;
        char name[NAME_MAX + 1];
        if (device[0] != '/' || !kernel_device_name(device, name, sizeof name)) {
            return true;
        }
        const char* type = block_device_type(block_devices_dir_, name);
        char line[DEVICE_LINE_SIZE];
        if (type == nullptr || std::snprintf(line, sizeof line, "%s:%s:%s::type=\"%s\"", name, device, device, type) >=
                                   static_cast<int>(sizeof line)) {
            return true;
        }
        return visit(line, context);
    });
}

size_t mount_prefix_length(const char* mount_point, const char* path) {
    size_t length = std::strlen(mount_point);
    if (length == 0 || std::strncmp(mount_point, path, length) != 0) {
        return 0;
    }
    bool at_boundary = path[length] == '\0' || path[length] == '/' || mount_point[length - 1] == '/';
    return at_boundary ? length : 0;
}

MountTableProvider& mount_table_provider() {
    if (testing_provider != nullptr) {
        return *testing_provider;
    }
    static LinuxMountTable system_tables;
    return system_tables;
}

void set_mount_table_provider_for_testing(MountTableProvider* provider) { testing_provider = provider; }
