/*
 * Tests LinuxMountTable against a mount list and a sysfs-style block directory, written into a
 * temporary directory and named at construction. walk_file_systems hands each parsed mount entry
 * to a visitor. file_system_of picks the mount holding a path by whole-component prefix length,
 * and device_number_of stats device nodes. walk_device_lines builds one text line per mounted
 * block device. System calls go through posix_syscalls, whose members ScopedOverride replaces for
 * one scope, and set_mount_table_provider_for_testing swaps the object that mount_table_provider()
 * returns.
 */
#include "core/mount_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "support/temp_dir.h"

namespace {

struct SeenEntry {
    std::string special;
    std::string check_device;  // "<none>" for NULL
    std::string mount_point;
    std::string type;
    bool operator==(const SeenEntry&) const = default;
};

std::vector<SeenEntry> file_systems_of(MountTableProvider& tables) {
    std::vector<SeenEntry> seen;
    // The lambda captures nothing, so the result vector travels through the void* context argument
    // instead.
    auto visit = [](const a_mount_entry& entry, void* context) {
        static_cast<std::vector<SeenEntry>*>(context)->push_back(
            {entry.special, entry.check_device != nullptr ? entry.check_device : "<none>", entry.mount_point,
             entry.type});
        return true;
    };
    EXPECT_TRUE(tables.walk_file_systems(visit, &seen));
    return seen;
}

std::vector<std::string> device_lines_of(MountTableProvider& tables) {
    std::vector<std::string> lines;
    auto visit = [](const char* line, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(line);
        return true;
    };
    EXPECT_TRUE(tables.walk_device_lines(visit, &lines));
    return lines;
}

TEST(LinuxMountTable, MountListEntriesWithDeviceNodesAsCheckDevices) {
    TempDir dir;
    // In the C++ source \\040 becomes the text \040 in the file, the mount list's octal escape for
    // a space, which the table turns back into a space in the mount point.
    const std::string mounts = dir.write_file("mounts",
                                              "/dev/sdz1 /mnt/usb\\040stick vfat rw 0 0\n"
                                              "server:/export /mnt/nfs nfs4 rw 0 0\n"
                                              "proc /proc proc rw 0 0\n");
    // The block directory is never created here; listing the file systems reads only the mount
    // list.
    LinuxMountTable tables(mounts.c_str(), dir.file("block").c_str());
    // The device-style special is reported as its own check device, while the network and proc
    // entries get none.
    const std::vector<SeenEntry> expected = {
        {"/dev/sdz1", "/dev/sdz1", "/mnt/usb stick", "vfat"},
        {"server:/export", "<none>", "/mnt/nfs", "nfs4"},
        {"proc", "<none>", "/proc", "proc"},
    };
    EXPECT_EQ(file_systems_of(tables), expected);
}

TEST(LinuxMountTable, MissingMountListCannotBeRead) {
    TempDir dir;
    const std::string missing = dir.file("missing");
    LinuxMountTable tables(missing.c_str(), missing.c_str());
    auto visit_entry = [](const a_mount_entry&, void*) { return true; };
    auto visit_line = [](const char*, void*) { return true; };
    EXPECT_FALSE(tables.walk_file_systems(visit_entry, nullptr));
    EXPECT_FALSE(tables.walk_device_lines(visit_line, nullptr));
    char type[32];
    uint64_t id = 0;
    // With the mount list missing, each lookup answers false instead of falling back to anything.
    EXPECT_FALSE(tables.file_system_of(dir.path().c_str(), type, sizeof type, &id));
}

TEST(LinuxMountTable, FileSystemOfAPathIsTheLongestWholeComponentMount) {
    TempDir dir;
    const std::string sub = dir.make_dir("share/sub");
    // Two mounts on <dir>/share and one on <dir>/sha test both the tie between equal mount points
    // and the component boundary. / catches everything else.
    const std::string mounts = dir.write_file("mounts",
                                              "/dev/sdy / ext4 rw 0 0\n"
                                              "tmpfs " +
                                                  dir.path() +
                                                  "/sha tmpfs rw 0 0\n"
                                                  "server:/a " +
                                                  dir.path() +
                                                  "/share nfs4 rw 0 0\n"
                                                  "server:/b " +
                                                  dir.path() + "/share smb3 rw 0 0\n");
    LinuxMountTable tables(mounts.c_str(), dir.file("block").c_str());
    struct stat status;
    ASSERT_EQ(stat(sub.c_str(), &status), 0);

    char type[32];
    uint64_t id = 0;
    ASSERT_TRUE(tables.file_system_of(sub.c_str(), type, sizeof type, &id));
    EXPECT_STREQ(type, "cifs") << "the later of two mounts on one point, by family name";
    // The id is the path's own st_dev from stat, not anything read from the mount list.
    EXPECT_EQ(id, status.st_dev);

    ASSERT_TRUE(tables.file_system_of(dir.path().c_str(), type, sizeof type, &id));
    // The temporary directory itself matches neither of its child mount points, so it falls back
    // to /.
    EXPECT_STREQ(type, "ext4");

    // "ext4" needs 5 bytes with its terminator, so a 4-byte buffer makes the call fail rather than
    // cut the name.
    EXPECT_FALSE(tables.file_system_of(dir.path().c_str(), type, 4, &id)) << "type does not fit";
    EXPECT_FALSE(tables.file_system_of(dir.file("missing").c_str(), type, sizeof type, &id));
}

TEST(LinuxMountTable, AMountPointThatEndsInsideAComponentDoesNotHoldIt) {
    TempDir dir;
    const std::string share = dir.make_dir("share");
    const std::string sha = dir.make_dir("sha");
    const std::string mounts =
        dir.write_file("mounts", "/dev/sdy / ext4 rw 0 0\ntmpfs " + dir.path() + "/sha tmpfs rw 0 0\n");
    LinuxMountTable tables(mounts.c_str(), dir.file("block").c_str());

    char type[32];
    uint64_t id = 0;
    ASSERT_TRUE(tables.file_system_of(share.c_str(), type, sizeof type, &id));
    EXPECT_STREQ(type, "ext4") << "\"sha\" ends inside \"share\": the path is on /";
    ASSERT_TRUE(tables.file_system_of(sha.c_str(), type, sizeof type, &id));
    EXPECT_STREQ(type, "tmpfs");
}

TEST(MountPrefixLength, CountsOnlyWholeLeadingComponents) {
    struct Case {
        const char* mount_point;
        const char* path;
        size_t expected;
    };
    // The result is the mount point's length when it ends at the path's end or just before a '/',
    // or when it already ends in '/'. Otherwise it is 0: /usr against /usr2/x stops before '2',
    // and a mount point longer than the path or an empty one never matches.
    const Case cases[] = {
        {"/usr", "/usr", 4}, {"/usr", "/usr/x", 4}, {"/usr", "/usr2/x", 0}, {"/usr/", "/usr/x", 5}, {"/", "/usr", 1},
        {"/", "/", 1},       {"/usr/x", "/usr", 0}, {"/usr", "/var", 0},    {"", "/usr", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mount_prefix_length(c.mount_point, c.path), c.expected) << c.mount_point << " " << c.path;
    }
}

TEST(LinuxMountTable, DeviceNumbersOnlyForDeviceNodes) {
    TempDir dir;
    LinuxMountTable tables;
    uint64_t number = 0;
    ASSERT_TRUE(tables.device_number_of("/dev/null", &number));
    // makedev packs major 1, minor 3 the same way stat reports a device node's st_rdev.
    EXPECT_EQ(number, makedev(1, 3));
    // A regular file has no device number, so the call fails even though stat succeeds.
    EXPECT_FALSE(tables.device_number_of(dir.write_file("plain", "x").c_str(), &number));
    EXPECT_FALSE(tables.device_number_of(dir.file("missing").c_str(), &number));
}

TEST(LinuxMountTable, DeviceLinesComeFromMountedBlockDevicesInSysfs) {
    TempDir dir;
    // sysfs keeps a partition's folder inside its disk's, which holds the removable flag.
    dir.write_file("devices/sdz/removable", "1\n");
    dir.write_file("devices/sdz/sdz1/partition", "1\n");
    dir.write_file("devices/sdw/removable", "0\n");
    dir.write_file("devices/sdw/sdw2/partition", "2\n");
    dir.write_file("devices/sdy/removable", "0\n");
    dir.make_dir("block");
    for (const char* link : {"sdz/sdz1", "sdw/sdw2", "sdy"}) {
        // The link in block/ is named by the last component, so block/sdz1 points at
        // devices/sdz/sdz1, nested inside its disk the way sysfs nests partitions.
        std::string name = std::string(link).substr(std::string(link).find_last_of('/') + 1);
        ASSERT_EQ(symlink(dir.file(std::string("devices/") + link).c_str(), dir.file("block/" + name).c_str()), 0);
    }
    const std::string mounts = dir.write_file("mounts",
                                              "/dev/sdz1 /mnt/usb vfat rw 0 0\n"
                                              "proc /proc proc rw 0 0\n"
                                              "/dev/sdw2 /data xfs rw 0 0\n"
                                              "/dev/sdx /absent ext4 rw 0 0\n"
                                              "/dev/sdy / ext4 rw 0 0\n");
    const std::string block = dir.file("block");
    LinuxMountTable tables(mounts.c_str(), block.c_str());
    // Each line is name, special twice, an empty field, then a type. A partition on a removable
    // disk is "diskette", a partition on a fixed disk "dpart", a whole disk "disk". proc and
    // /dev/sdx have no entry under block, so they give no line.
    const std::vector<std::string> expected = {
        R"(sdz1:/dev/sdz1:/dev/sdz1::type="diskette")",
        R"(sdw2:/dev/sdw2:/dev/sdw2::type="dpart")",
        R"(sdy:/dev/sdy:/dev/sdy::type="disk")",
    };
    EXPECT_EQ(device_lines_of(tables), expected);
}

// Stubs for ScopedOverride: each fails with EIO, as the real call would on an I/O error.
int stat_fails(const char*, struct stat*) {
    errno = EIO;
    return -1;
}

FILE* fopen_fails(const char*, const char*) {
    errno = EIO;
    return nullptr;
}

// Resolves every device node to /dev/dm-7, as a device-mapper link would.
char* realpath_to_dm7(const char*, char* resolved) {
    std::strcpy(resolved, "/dev/dm-7");
    return resolved;
}

TEST(LinuxMountTable, ReadsTheSystemThroughTheSeam) {
    TempDir dir;
    dir.write_file("block/dm-7/removable", "0\n");
    const std::string mounts = dir.write_file("mounts", "/dev/mapper/vg-root / ext4 rw 0 0\n");
    const std::string block = dir.file("block");
    LinuxMountTable tables(mounts.c_str(), block.c_str());
    {
        ScopedOverride failing_stat(posix_syscalls.stat, &stat_fails);
        char type[16];
        uint64_t number = 0;
        EXPECT_FALSE(tables.file_system_of(dir.path().c_str(), type, sizeof type, &number));
        EXPECT_FALSE(tables.device_number_of("/dev/null", &number));
    }
    {
        ScopedOverride failing_fopen(posix_syscalls.fopen, &fopen_fails);
        auto visit = [](const a_mount_entry&, void*) { return true; };
        // The mount list is opened through posix_syscalls.fopen, so a failing fopen makes the walk
        // answer false.
        EXPECT_FALSE(tables.walk_file_systems(visit, nullptr));
    }
    ScopedOverride resolving(posix_syscalls.realpath, &realpath_to_dm7);
    // The name comes from the resolved path's last component, dm-7, so its block entry is found.
    // The special stays as the mount list wrote it, and with no partition file the type is "disk".
    EXPECT_EQ(device_lines_of(tables),
              std::vector<std::string>{R"(dm-7:/dev/mapper/vg-root:/dev/mapper/vg-root::type="disk")"});
}

TEST(MountTableProvider, TestingProviderReplacesTheSystemTablesUntilCleared) {
    TempDir dir;
    const std::string mounts = dir.write_file("mounts", "fixture /fixture ext4 rw 0 0\n");
    LinuxMountTable fixture(mounts.c_str(), dir.file("block").c_str());
    set_mount_table_provider_for_testing(&fixture);
    EXPECT_EQ(&mount_table_provider(), &fixture);
    // Passing nullptr clears the testing provider, and mount_table_provider() goes back to a table
    // of the running system.
    set_mount_table_provider_for_testing(nullptr);
    EXPECT_NE(&mount_table_provider(), &fixture);

    char type[32];
    uint64_t id = 0;
    ASSERT_TRUE(mount_table_provider().file_system_of("/proc/self", type, sizeof type, &id));
    EXPECT_STREQ(type, "proc") << "the running system's mount list";
}

}  // namespace
