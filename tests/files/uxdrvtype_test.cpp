/*
 * Checks how a path is classed by drive type and numbered as a drive, with FixtureTables standing
 * in for the system's mount and device tables. As the cases show, a remote file-system type
 * decides at once. Otherwise the file-system id is matched against the device numbers of the
 * mounts' check devices, and that device's line in the device table supplies the type attribute.
 * get_drive instead takes the mount whose mount point most closely holds the resolved path and
 * builds a number from the controller and target in its device name. Each test builds its own
 * tables.
 */
#include "files/uxdrvtype.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/mount_table.h"
#include "support/temp_dir.h"

namespace {

// One mount-table row; special and check_device may be null.
struct FixtureEntry {
    const char* special;
    const char* check_device;
    std::string mount_point;  // "" stands for a missing mount point
    const char* type;
};

// System tables made of literal fixture rows, installed for the life of the object.
class FixtureTables : public MountTableProvider {
public:
    // Rows are visited in order. The same rows serve both the type lookup and get_drive.
    std::vector<FixtureEntry> file_systems;
    bool file_system_table_readable = true;
    bool path_examinable = true;
    // The type and id reported for any path examined. The default id equals the number
    // install_local_slices gives c0t1d0s7.
    std::string file_system_type = "ufs";
    uint64_t file_system_id = 0x1234;
    std::map<std::string, uint64_t> device_numbers;
    std::vector<std::string> device_lines;
    bool device_table_present = true;

    // Each instance installs itself as the provider for its lifetime and clears the provider when
    // destroyed, so the tests keep only one alive at a time.
    FixtureTables() { set_mount_table_provider_for_testing(this); }
    ~FixtureTables() override { set_mount_table_provider_for_testing(nullptr); }

    // Returns false only when the table is made unreadable. A visitor returning false stops the
    // walk, which still counts as read.
    bool walk_file_systems(MountEntryVisitor visit, void* context) override {
        if (!file_system_table_readable) {
            return false;
        }
        for (const FixtureEntry& row : file_systems) {
            a_mount_entry entry{row.special, row.check_device,
                                row.mount_point.empty() ? nullptr : row.mount_point.c_str(), row.type};
            if (!visit(entry, context)) {
                break;
            }
        }
        return true;
    }
    bool file_system_of(const char*, char* type, unsigned size, uint64_t* id) override {
        // Fails when the type and its NUL do not fit in size.
        if (!path_examinable || file_system_type.size() >= size) {
            return false;
        }
        std::strcpy(type, file_system_type.c_str());
        *id = file_system_id;
        return true;
    }
    bool device_number_of(const char* device, uint64_t* number) override {
        // Lookup is by exact name: a device missing from the map has no number.
        auto found = device_numbers.find(device);
        if (found == device_numbers.end()) {
            return false;
        }
        *number = found->second;
        return true;
    }
    bool walk_device_lines(DeviceLineVisitor visit, void* context) override {
        if (!device_table_present) {
            return false;
        }
        for (const std::string& line : device_lines) {
            if (!visit(line.c_str(), context)) {
                break;
            }
        }
        return true;
    }
};

// A local slice: the root file system on c0t0d0s0 and /export on c0t1d0s7,
// which holds the file system examined (id 0x1234).
void install_local_slices(FixtureTables& tables) {
    tables.file_systems = {
        {"/proc", nullptr, "/proc", "proc"},
        {"/dev/dsk/c0t0d0s0", "/dev/rdsk/c0t0d0s0", "/", "ufs"},
        {"/dev/dsk/c0t1d0s7", "/dev/rdsk/c0t1d0s7", "/export", "ufs"},
    };
    // Only c0t1d0s7's number equals the default id 0x1234, so that is the slice found; the root
    // slice's 0x1000 never matches.
    tables.device_numbers = {{"/dev/rdsk/c0t0d0s0", 0x1000}, {"/dev/rdsk/c0t1d0s7", 0x1234}};
}

std::string slice_line(const std::string& attributes) {
    // Fields are alias, character device, block device, an empty path name and the attributes. The
    // second field is the raw device that device_number_of knows.
    return "disk2:/dev/rdsk/c0t1d0s7:/dev/dsk/c0t1d0s7::" + attributes;
}

TEST(DriveType, RemoteFileSystemsAreRemote) {
    TempDir dir;
    // No mount rows or device lines are installed, so a remote type is classed from the
    // file-system type alone.
    for (const char* type : {"nfs", "smb", "smbfs", "cifs"}) {
        FixtureTables tables;
        tables.file_system_type = type;
        EXPECT_EQ(get_drive_type_for_filename(dir.path().c_str()), UNIX_DRIVE_REMOTE) << type;
    }
}

TEST(DriveType, DeviceTableTypeOfTheFileSystemsDeviceDecides) {
    struct TypeCase {
        std::string attributes;
        unix_drive_type expected;
    };
    // "disk" and "dpart" are fixed, and "diskette", "9-track", "ctape" and "qtape" are removable.
    // Any other value, a different case, a missing type or an unclosed quote is unknown.
    const TypeCase cases[] = {
        {R"(desc="Disk Drive" type="disk")", UNIX_DRIVE_FIXED},
        {R"(type="dpart")", UNIX_DRIVE_FIXED},
        {R"(type="diskette" removable="true")", UNIX_DRIVE_REMOVABLE},
        {R"(type="9-track")", UNIX_DRIVE_REMOVABLE},
        {R"(type="ctape")", UNIX_DRIVE_REMOVABLE},
        {R"(type="qtape")", UNIX_DRIVE_REMOVABLE},
        {R"(type="cdrom")", UNIX_DRIVE_UNKNOWN},
        {R"(type="Disk")", UNIX_DRIVE_UNKNOWN},
        {R"(desc="no type here")", UNIX_DRIVE_UNKNOWN},
        {R"(type="disk)", UNIX_DRIVE_UNKNOWN},
        // The name is matched as a whole attribute, not inside a value or another name.
        {R"(desc="tape type" type="ctape")", UNIX_DRIVE_REMOVABLE},
        {R"(subtype="disk" type="qtape")", UNIX_DRIVE_REMOVABLE},
        {R"(subtype="disk")", UNIX_DRIVE_UNKNOWN},
    };
    TempDir dir;
    for (const TypeCase& c : cases) {
        FixtureTables tables;
        install_local_slices(tables);
        // The leading comment line must be passed over before the device's line is found.
        tables.device_lines = {"# alias:cdevice:bdevice:pathname:attributes", slice_line(c.attributes)};
        EXPECT_EQ(get_drive_type_for_filename(dir.path().c_str()), c.expected) << c.attributes;
    }
}

TEST(DriveType, FirstDeviceLineNamingTheDeviceDecides) {
    TempDir dir;
    FixtureTables tables;
    install_local_slices(tables);
    // A commented copy of the device's line and a line for the other slice are skipped. The third
    // line names the device but ends after four fields; as the first match it decides, so the full
    // line after it is never read. Erasing that line lets the last line decide.
    tables.device_lines = {
        "#disk2:/dev/rdsk/c0t1d0s7:/dev/dsk/c0t1d0s7::type=\"dpart\"",
        "disk1:/dev/rdsk/c0t0d0s0:/dev/dsk/c0t0d0s0::type=\"disk\"",
        "disk2:/dev/rdsk/c0t1d0s7:/dev/dsk/c0t1d0s7:",
        slice_line("type=\"disk\""),
    };
    EXPECT_EQ(get_drive_type_for_filename(dir.path().c_str()), UNIX_DRIVE_UNKNOWN)
        << "the first line for the device has fewer than five fields";

    tables.device_lines.erase(tables.device_lines.begin() + 2);
    EXPECT_EQ(get_drive_type_for_filename(dir.path().c_str()), UNIX_DRIVE_FIXED);
}

TEST(DriveType, AnythingMissingAfterResolvingIsUnknown) {
    TempDir dir;
    const char* path = dir.path().c_str();
    // This baseline gives FIXED, and each block below breaks one stage, which must give unknown.
    auto ready = [](FixtureTables& tables) {
        install_local_slices(tables);
        tables.device_lines = {slice_line("type=\"disk\"")};
    };
    {
        FixtureTables tables;
        ready(tables);
        ASSERT_EQ(get_drive_type_for_filename(path), UNIX_DRIVE_FIXED);
    }
    {
        FixtureTables tables;
        ready(tables);
        tables.path_examinable = false;
        EXPECT_EQ(get_drive_type_for_filename(path), UNIX_DRIVE_UNKNOWN);
    }
    {
        FixtureTables tables;
        ready(tables);
        tables.file_system_table_readable = false;
        EXPECT_EQ(get_drive_type_for_filename(path), UNIX_DRIVE_UNKNOWN);
    }
    {
        FixtureTables tables;
        ready(tables);
        tables.file_system_id = 0x9999;
        EXPECT_EQ(get_drive_type_for_filename(path), UNIX_DRIVE_UNKNOWN) << "no check device carries the id";
    }
    {
        FixtureTables tables;
        ready(tables);
        tables.device_table_present = false;
        EXPECT_EQ(get_drive_type_for_filename(path), UNIX_DRIVE_UNKNOWN);
    }
    {
        FixtureTables tables;
        ready(tables);
        tables.device_lines = {"disk1:/dev/rdsk/c0t0d0s0:/dev/dsk/c0t0d0s0::type=\"disk\""};
        EXPECT_EQ(get_drive_type_for_filename(path), UNIX_DRIVE_UNKNOWN) << "no line for the device";
    }
}

TEST(DriveType, PathThatCannotBeResolvedGivesNoTypeAndNoName) {
    TempDir dir;
    FixtureTables tables;
    install_local_slices(tables);
    std::string missing = dir.file("missing/file");
    // An unresolvable path or null gives NOT_RESOLVED before any table is read. drive_type_prop
    // then returns 0 and leaves out as it was.
    EXPECT_EQ(get_drive_type_for_filename(missing.c_str()), UNIX_DRIVE_NOT_RESOLVED);
    EXPECT_EQ(get_drive_type_for_filename(nullptr), UNIX_DRIVE_NOT_RESOLVED);

    char out[16] = "stale";
    EXPECT_EQ(drive_type_prop(missing.data(), out, sizeof out), 0u);
    EXPECT_STREQ(out, "stale");
}

TEST(DriveType, PropertyNamesTheType) {
    TempDir dir;
    std::string path = dir.path();
    char out[16];
    {
        FixtureTables tables;
        tables.file_system_type = "nfs";
        ASSERT_EQ(drive_type_prop(path.data(), out, sizeof out), 1u);
        EXPECT_STREQ(out, "REMOTE");
    }
    FixtureTables tables;
    install_local_slices(tables);
    const std::pair<const char*, const char*> names[] = {
        {"disk", "FIXED"}, {"diskette", "REMOVABLE"}, {"cdrom", "UNKNOWN"}};
    for (const auto& [type, name] : names) {
        tables.device_lines = {slice_line(std::string("type=\"") + type + "\"")};
        ASSERT_EQ(drive_type_prop(path.data(), out, sizeof out), 1u);
        EXPECT_STREQ(out, name);
    }
    tables.device_lines = {slice_line("type=\"disk\"")};
    // A 4-byte buffer gets "FIX" and the call still reports success, the name being cut to fit; a
    // zero size succeeds and writes nothing.
    ASSERT_EQ(drive_type_prop(path.data(), out, 4), 1u);
    EXPECT_STREQ(out, "FIX");
    std::strcpy(out, "stale");
    EXPECT_EQ(drive_type_prop(path.data(), out, 0), 1u);
    EXPECT_STREQ(out, "stale");
}

// The canonical form of an existing path, by the C library's realpath.
std::string real(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "<unresolved>";
}

TEST(Drive, ControllerAndTargetOfTheLongestMountPoint) {
    TempDir dir;
    dir.write_file("export/file", "x");
    dir.write_file("export/home/file", "x");
    dir.write_file("exportx/file", "x");
    dir.write_file("other/file", "x");
    // Mount points are built from the resolved root because get_drive resolves its input before
    // matching, as the ".." case below shows.
    const std::string root = real(dir.path());
    FixtureTables tables;
    // The number is controller * 65536 + target: c0t1 gives 1, c1t0 gives 65536 and c0t3 gives 3.
    // The row with no device and the row with no mount point are passed over, even though the
    // first is the closest match for export/home/file.
    tables.file_systems = {
        {"/dev/dsk/c0t3d0s0", "/dev/rdsk/c0t3d0s0", "/", "ufs"},
        {"/dev/dsk/c0t1d0s7", "/dev/rdsk/c0t1d0s7", root + "/export", "ufs"},
        {"/dev/dsk/c1t0d0s0", "/dev/rdsk/c1t0d0s0", root + "/export/home", "ufs"},
        {nullptr, nullptr, root + "/export/home/file", "ufs"},
        {"/dev/dsk/c2t1d0s0", "/dev/rdsk/c2t1d0s0", "", "ufs"},
        {"/dev/dsk/c10t0d0s0", "/dev/rdsk/c10t0d0s0", root + "/other", "ufs"},
    };
    EXPECT_EQ(get_drive(dir.file("export/file").c_str()), 1);
    EXPECT_EQ(get_drive(dir.file("export/home/file").c_str()), 65536);
    // The ".." is resolved first, so the path lies in export, not export/home.
    EXPECT_EQ(get_drive((dir.path() + "/export/home/../file").c_str()), 1);
    // A mount point holds whole components only: "/export" does not hold "/exportx".
    EXPECT_EQ(get_drive(dir.file("exportx/file").c_str()), 3);
    EXPECT_EQ(get_drive(dir.file("other/file").c_str()), -1) << "two-digit controller";
    // A missing path, like a null one or a two-digit controller, gives -1.
    EXPECT_EQ(get_drive(dir.file("missing/file").c_str()), -1);
    EXPECT_EQ(get_drive(nullptr), -1);
}

TEST(Drive, DeviceNamesOutsideTheDiskPatternGiveMinusOne) {
    TempDir dir;
    struct DeviceCase {
        const char* special;
        long expected;
    };
    // Target 65537 adds only 1, as if only its low 16 bits count: 2 * 65536 + 1. Names with no t
    // part, a non-digit controller, no target digits, or a form other than the /dev/dsk/c..t..
    // pattern give -1.
    const DeviceCase cases[] = {
        {"/dev/dsk/c0t3d0s0", 3},
        {"/dev/dsk/c9t15d0s2", 9 * 65536 + 15},
        {"/dev/dsk/c2t65537d0", 2 * 65536 + 1},
        {"/dev/dsk/c0d0s0", -1},
        {"/dev/dsk/cxt0d0s0", -1},
        {"/dev/dsk/c0t", -1},
        {"/dev/md/dsk/d0", -1},
        {"/dev/sda1", -1},
        {"server:/export", -1},
    };
    for (const DeviceCase& c : cases) {
        FixtureTables tables;
        // Mounted at "/", the single row holds every path, so its device name alone decides.
        tables.file_systems = {{c.special, nullptr, "/", "ufs"}};
        EXPECT_EQ(get_drive(dir.path().c_str()), c.expected) << c.special;
    }
    FixtureTables unreadable;
    unreadable.file_systems = {{"/dev/dsk/c0t3d0s0", nullptr, "/", "ufs"}};
    unreadable.file_system_table_readable = false;
    // An unreadable mount table gives -1 even though it holds a valid row.
    EXPECT_EQ(get_drive(dir.path().c_str()), -1);
}

}  // namespace
