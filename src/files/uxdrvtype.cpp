// The kind of storage that holds a file, and its disk controller and target,
// from the file-system table and the device table.
#include "files/uxdrvtype.h"

#include <cstdint>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "core/mount_table.h"

namespace {

// File-system type names treated as remote, compared exactly.
constexpr const char* REMOTE_FS[] = {"nfs", "smb", "smbfs", "cifs"};

// Device-table types of fixed disks and of removable media.
constexpr const char* FIXED_DEVICE_TYPES[] = {"disk", "dpart"};
constexpr const char* REMOVABLE_DEVICE_TYPES[] = {"diskette", "9-track", "ctape", "qtape"};

// The name of each unix_drive_type value; 0 has none.
constexpr const char* DRIVE_TYPE_NAMES[] = {nullptr, "UNKNOWN", "CD", "REMOTE", "REMOVABLE", "FIXED", "RAMDISK"};

// Disk slices are named "/dev/dsk/c<controller>t<target>d<disk>s<slice>".
constexpr char DISK_DEVICE_PREFIX[] = "/dev/dsk/";

constexpr int DEVICE_TABLE_CHARACTER_DEVICE_FIELD = 1;
constexpr int DEVICE_TABLE_ATTRIBUTES_FIELD = 4;

template <size_t count>
bool is_one_of(const char* text, const char* const (&names)[count]) {
    for (const char* name : names) {
        if (std::strcmp(text, name) == 0) {
            return true;
        }
    }
    return false;
}

// 1 when type is one of REMOTE_FS.
unsigned find_remote_fs(const char* type) { return is_one_of(type, REMOTE_FS) ? 1 : 0; }

// Copies field n (counting from 0) of the ':'-separated line into (out, size),
// NUL-terminated. Returns 0 when the line has fewer fields or the field does
// not fit.
unsigned get_field(const char* line, int n, char* out, unsigned size) {
    for (int field = 0; field < n; ++field) {
        line = std::strchr(line, ':');
        if (line == nullptr) {
            return 0;
        }
        ++line;
    }
    size_t length = std::strcspn(line, ":");
    if (length >= size) {
        return 0;
    }
    std::memcpy(out, line, length);
    out[length] = '\0';
    return 1;
}

// Finds the pair name="value" in attributes (the name starting the text or
// following a blank, so that a name inside another name or inside a value is
// passed over) and copies value into (out, size), NUL-terminated. Returns 0
// when there is no such pair, its closing '"' is missing or value does not fit.
unsigned get_attribute(const char* attributes, const char* name, char* out, unsigned size) {
    size_t name_length = std::strlen(name);
    for (const char* at = std::strstr(attributes, name); at != nullptr; at = std::strstr(at + 1, name)) {
        bool starts_pair = at == attributes || at[-1] == ' ' || at[-1] == '\t';
        if (!starts_pair || at[name_length] != '=' || at[name_length + 1] != '"') {
            continue;
        }
        const char* value = at + name_length + 2;
        const char* closing = std::strchr(value, '"');
        if (closing == nullptr || static_cast<size_t>(closing - value) >= size) {
            return 0;
        }
        std::memcpy(out, value, static_cast<size_t>(closing - value));
        out[closing - value] = '\0';
        return 1;
    }
    return 0;
}

// Resolves path into resolved (DRIVE_PROBE_TEXT_SIZE bytes). Returns false for
// a NULL path, a path that cannot be resolved, or a result that does not fit.
bool resolve_path(const char* path, char* resolved) {
    return path != nullptr && ut_strcpy(resolved, DRIVE_PROBE_TEXT_SIZE, path) != 0 &&
           CanonicalizePath(resolved, DRIVE_PROBE_TEXT_SIZE) != nullptr;
}

struct a_mount_match {
    const char* path;
    char* special;
    unsigned size;
    size_t length;
    bool special_fits;
};

// Finds the file-system table entry (with a special device and a mount point)
// whose mount point is the longest prefix of path; the first of equal ones
// wins. Copies its special device into (special, size) and returns the prefix
// length; 0 when none matches, the table cannot be read or the device does not fit.
size_t longest_mount_match(const char* path, char* special, unsigned size) {
    a_mount_match match{path, special, size, 0, false};
    auto visit = [](const a_mount_entry& entry, void* context) {
        auto& match = *static_cast<a_mount_match*>(context);
        if (entry.special == nullptr || entry.mount_point == nullptr) {
            return true;
        }
        size_t length = mount_prefix_length(entry.mount_point, match.path);
        if (length > match.length) {
            match.length = length;
            match.special_fits = ut_strcpy(match.special, match.size, entry.special) != 0;
        }
        return true;
    };
    if (!mount_table_provider().walk_file_systems(visit, &match) || !match.special_fits) {
        return 0;
    }
    return match.length;
}

// Reads "c<digit>t<digits>" at the start of name: controller * 65536 plus the
// target's low 16 bits, or -1 when name does not start so.
long get_drive_num(const char* name) {
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name[0] != 'c' || !is_digit(name[1]) || name[2] != 't' || !is_digit(name[3])) {
        return -1;
    }
    long controller = name[1] - '0';
    // Digits past 16 bits wrap, as the low 16 bits of the number they spell.
    uint32_t target = 0;
    for (const char* digit = name + 3; is_digit(*digit); ++digit) {
        target = (target * 10 + static_cast<uint32_t>(*digit - '0')) & 0xFFFF;
    }
    return controller * 65536 + static_cast<long>(target);
}

struct a_device_search {
    uint64_t file_system_id;
    char device[DRIVE_PROBE_TEXT_SIZE];
    bool found;
    bool device_fits;
};

// Finds the first file-system table entry whose check device carries the
// file system's id and copies that device into search.device. Returns false
// when the table cannot be read, no entry matches or the name does not fit.
bool find_file_system_device(a_device_search& search) {
    auto visit = [](const a_mount_entry& entry, void* context) {
        auto& search = *static_cast<a_device_search*>(context);
        uint64_t number = 0;
        if (entry.check_device == nullptr || !mount_table_provider().device_number_of(entry.check_device, &number) ||
            number != search.file_system_id) {
            return true;
        }
        search.found = true;
        search.device_fits = ut_strcpy(search.device, sizeof search.device, entry.check_device) != 0;
        return false;
    };
    return mount_table_provider().walk_file_systems(visit, &search) && search.found && search.device_fits;
}

struct a_device_line_search {
    const char* device;
    unix_drive_type result;
};

// The drive type the attributes field of a device-table line gives.
unix_drive_type classify_device_line(const char* line) {
    char attributes[DRIVE_PROBE_TEXT_SIZE];
    char type[DRIVE_PROBE_TEXT_SIZE];
    if (get_field(line, DEVICE_TABLE_ATTRIBUTES_FIELD, attributes, sizeof attributes) == 0 ||
        get_attribute(attributes, "type", type, sizeof type) == 0) {
        return UNIX_DRIVE_UNKNOWN;
    }
    if (is_one_of(type, FIXED_DEVICE_TYPES)) {
        return UNIX_DRIVE_FIXED;
    }
    if (is_one_of(type, REMOVABLE_DEVICE_TYPES)) {
        return UNIX_DRIVE_REMOVABLE;
    }
    return UNIX_DRIVE_UNKNOWN;
}

// Classifies device by the first device-table line whose character device it
// is; UNKNOWN without a table or such a line.
unix_drive_type classify_device(const char* device) {
    a_device_line_search search{device, UNIX_DRIVE_UNKNOWN};
    auto visit = [](const char* line, void* context) {
        auto& search = *static_cast<a_device_line_search*>(context);
        char character_device[DRIVE_PROBE_TEXT_SIZE];
        if (line[0] == '#' ||
            get_field(line, DEVICE_TABLE_CHARACTER_DEVICE_FIELD, character_device, sizeof character_device) == 0 ||
            std::strcmp(character_device, search.device) != 0) {
            return true;
        }
        search.result = classify_device_line(line);
        return false;
    };
    mount_table_provider().walk_device_lines(visit, &search);
    return search.result;
}

}  // namespace

unix_drive_type get_drive_type_for_filename(const char* path) {
    char resolved[DRIVE_PROBE_TEXT_SIZE];
    if (!resolve_path(path, resolved)) {
        return UNIX_DRIVE_NOT_RESOLVED;
    }
    char file_system_type[DRIVE_PROBE_TEXT_SIZE];
    a_device_search search{};
    if (!mount_table_provider().file_system_of(resolved, file_system_type, sizeof file_system_type,
                                               &search.file_system_id)) {
        return UNIX_DRIVE_UNKNOWN;
    }
    if (find_remote_fs(file_system_type) != 0) {
        return UNIX_DRIVE_REMOTE;
    }
    if (!find_file_system_device(search)) {
        return UNIX_DRIVE_UNKNOWN;
    }
    return classify_device(search.device);
}

unsigned drive_type_prop(char* path, char* out, unsigned size) {
    unix_drive_type type = get_drive_type_for_filename(path);
    if (type == UNIX_DRIVE_NOT_RESOLVED) {
        return 0;
    }
    if (size != 0) {
        std::strncpy(out, DRIVE_TYPE_NAMES[type], size);
        out[size - 1] = '\0';
    }
    return 1;
}

long get_drive(const char* path) {
    char resolved[DRIVE_PROBE_TEXT_SIZE];
    char special[DRIVE_PROBE_TEXT_SIZE];
    if (!resolve_path(path, resolved) || longest_mount_match(resolved, special, sizeof special) == 0) {
        return -1;
    }
    size_t prefix_length = sizeof DISK_DEVICE_PREFIX - 1;
    if (std::strncmp(special, DISK_DEVICE_PREFIX, prefix_length) != 0) {
        return -1;
    }
    return get_drive_num(special + prefix_length);
}
