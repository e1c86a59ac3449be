#include "component_table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/wlangnam.h"
#include "install_paths.h"
#include "link_rule_walk.h"
#include "string_from_file.h"

namespace {

const char* const KEYS_KV_DB32[] = {"lib32:libqxserv17_r.so", nullptr};
const char* const KEYS_KV_DB32_CE[] = {"ce:arm.30:qxsrv17.exe", "ce:arm.50:qxsrv17.exe", "ce:armt.40:qxsrv17.exe",
                                       "ce:x86.30:qxsrv17.exe", nullptr};
const char* const KEYS_KV_DB64[] = {"lib64:libqxserv17_r.so", nullptr};
const char* const KEYS_KV_DB64_CL[] = {"lib64:libqxlib17.so", "lib64:libqxodbc17.so", "lib64:libqxlib17_r.so",
                                       "lib64:libqxodbc17_r.so", nullptr};
const char* const KEYS_KV_DB32_CL[] = {"lib32:libqxlib17.so", "lib32:libqxodbc17.so", "lib32:libqxlib17_r.so",
                                       "lib32:libqxodbc17_r.so", nullptr};
const char* const KEYS_KV_DOC_EN[] = {"documentation:en:version.txt", "documentation:en:pdf", "documentation:en:html",
                                      nullptr};
const char* const KEYS_KV_DOC_FR[] = {"documentation:fr:version.txt", "documentation:fr:pdf", "documentation:fr:html",
                                      nullptr};
const char* const KEYS_KV_DOC_DE[] = {"documentation:de:version.txt", "documentation:de:pdf", "documentation:de:html",
                                      nullptr};
const char* const KEYS_KV_DOC_JA[] = {"documentation:ja:version.txt", "documentation:ja:pdf", "documentation:ja:html",
                                      nullptr};
const char* const KEYS_KV_DOC_ZH[] = {"documentation:zh:version.txt", "documentation:zh:pdf", "documentation:zh:html",
                                      nullptr};
const char* const KEYS_KV_TQ32[] = {"bin32:tqsrv17", nullptr};
const char* const KEYS_KV_TQ64[] = {"bin64:tqsrv17", nullptr};
const char* const KEYS_KV_GX32[] = {"bin32:qxltm", nullptr};
const char* const KEYS_KV_WZ[] = {"bin64:wzeng17", "bin32:wzeng17", nullptr};
const char* const KEYS_KV_HV[] = {nullptr};
const char* const KEYS_KV_HV_CE[] = {nullptr};
const char* const KEYS_KV_AT32[] = {"bin32:qxconsole", "bin32:qxisql", nullptr};
const char* const KEYS_KV_AT64[] = {"bin64:qxconsole", "bin64:qxisql", nullptr};
const char* const KEYS_KV_EC[] = {"lib64:libqxrsa17.so",
                                  "lib64:libtqcrsa17.so",
                                  "lib64:libtqrsa_tls17.so",
                                  "lib64:libqxrsa17_r.so",
                                  "lib64:libtqcrsa17_r.so",
                                  "lib64:libtqrsa_tls17_r.so",
                                  "lib32:libqxrsa17.so",
                                  "lib32:libtqcrsa17.so",
                                  "lib32:libtqrsa_tls17.so",
                                  "lib32:libqxrsa17_r.so",
                                  "lib32:libtqcrsa17_r.so",
                                  "lib32:libtqrsa_tls17_r.so",
                                  nullptr};

constexpr ComponentTableEntry row(const char* name, const char* code, const char* const* markers, uint32_t bitness) {
    return ComponentTableEntry{name, code, markers, COMPONENT_NOT_TESTED, {}, nullptr, bitness};
}

const char MONITOR_ROW[] = "Korvane::SM";
const char DB32_CE_ROW[] = "Korvane::DB32_CE";
const char HV_CE_ROW[] = "Korvane::HV_CE";

// The version a present row reports when none can be read: 17.0.11 and the build number found.
constexpr int DEFAULT_MAJOR = 17;
constexpr int DEFAULT_MINOR = 0;
constexpr int DEFAULT_PATCH = 11;

// The "version=" value of a text marker holds at most 31 characters.
constexpr unsigned VERSION_TEXT_SIZE = 32;

bool is_ce_row(const char* name) { return stricmp(name, DB32_CE_ROW) == 0 || stricmp(name, HV_CE_ROW) == 0; }

// Writes directory + marker into path with every ':' of the marker turned
// into '/'. Returns false when the path does not fit.
bool build_marker_path(char (&path)[PATH_BUFFER_SIZE], const char* directory, const char* marker) {
    if (!ut_strcpy(path, sizeof path, directory) || !ut_strcat(path, sizeof path, marker)) return false;
    for (char* c = path + std::strlen(directory); *c != '\0'; ++c) {
        if (*c == ':') *c = '/';
    }
    return true;
}

// Opens the marker found at path for reading under the link rule (see
// link_rule_walk.h): walked from the root's descriptor when path lies below
// the root and the root is open, else from the working folder. Returns the
// descriptor of the regular file; -1 with errno (EISDIR or EINVAL for a
// folder or another file that is there but not regular, EMLINK for a file
// with a second name, which anyone who may write below the root could have
// given to a file they may not read: never opened).
int open_marker(const char* path) {
    size_t root_length = std::strlen(kvroot);
    if (root_descriptor != -1 && std::strncmp(path, kvroot, root_length) == 0) {
        return open_below(root_descriptor, path + root_length, WalkEnd::REGULAR_FILE);
    }
    return open_below(AT_FDCWD, path, WalkEnd::REGULAR_FILE);
}

// The row's marker search under the Windows CE location, when this platform has one.
void search_ce_location(unsigned index) {
    char location[PATH_BUFFER_SIZE];
    if (LS_GetLocationCESpec(location, sizeof location) == 0 || location[0] == '\0') return;
    size_t length = std::strlen(location);
    if (location[length - 1] != '/' && !ut_strcat(location, sizeof location, "/")) return;
    setComponentState(index, location);
    if (Components[index].state == COMPONENT_PRESENT) setComponentVersion(index, 0);
}

// Sets the row's version from its open marker: the "version=" line of a
// fully qualified marker ending in "txt", else the version record inside it.
void read_version(ComponentTableEntry& entry, int marker_fd) {
    if (!hasSuffix(entry.found, "txt")) {
        entry.version->set_from_descriptor(marker_fd);
        return;
    }
    char text[VERSION_TEXT_SIZE];
    if (IsFullyQualifiedPathname(entry.found) &&
        find_string_in_descriptor(marker_fd, text, sizeof text, "version=", "\r\n") == FileString::COPIED) {
        entry.version->set(text);
    }
}

}  // namespace

ComponentTableEntry Components[21] = {
    row("Korvane::DB32", "KV:DB", KEYS_KV_DB32, 32),
    row(DB32_CE_ROW, "KV:DB", KEYS_KV_DB32_CE, 0),
    row("Korvane::DB64", "KV:DB", KEYS_KV_DB64, 64),
    row("Korvane::DB64::CL", "KV:CL", KEYS_KV_DB64_CL, 64),
    row("Korvane::DB32::CL", "KV:CL", KEYS_KV_DB32_CL, 32),
    row("Korvane::DOC_EN", "KV:DOC_EN", KEYS_KV_DOC_EN, 0),
    row("Korvane::DOC_FR", "KV:DOC_FR", KEYS_KV_DOC_FR, 0),
    row("Korvane::DOC_DE", "KV:DOC_DE", KEYS_KV_DOC_DE, 0),
    row("Korvane::DOC_JA", "KV:DOC_JA", KEYS_KV_DOC_JA, 0),
    row("Korvane::DOC_ZH", "KV:DOC_ZH", KEYS_KV_DOC_ZH, 0),
    row("Korvane::TQ32", "KV:TQ", KEYS_KV_TQ32, 32),
    row("Korvane::TQ64", "KV:TQ", KEYS_KV_TQ64, 64),
    row("Korvane::GX32", "KV:GX", KEYS_KV_GX32, 32),
    row("Korvane::WZ", "KV:WZ", KEYS_KV_WZ, 32),
    row("Korvane::HV", "KV:HV", KEYS_KV_HV, 32),
    row(HV_CE_ROW, "KV:HV", KEYS_KV_HV_CE, 32),
    row("Korvane::AT32", "KV:AT", KEYS_KV_AT32, 32),
    row("Korvane::AT64", "KV:AT", KEYS_KV_AT64, 64),
    row(MONITOR_ROW, "KV:SM", KEYS_KV_DB32, 32),
    row("Korvane::EC", "KV:EC", KEYS_KV_EC, 0),
    row(nullptr, nullptr, nullptr, 0),
};

void ComponentTableFini() {
    for (ComponentTableEntry* entry = Components; entry->name != nullptr; ++entry)
        delete entry->version;
}

uint32_t isComponentInstalled(unsigned index) {
    if (Components[index].state == COMPONENT_NOT_TESTED) setComponentInfo(index);
    return Components[index].state;
}

uint32_t isComponentInstalled(const char* name) {
    for (unsigned index = 0; Components[index].name != nullptr; ++index) {
        if (stricmp(Components[index].name, name) == 0) return isComponentInstalled(index);
    }
    return 1;
}

void setComponentInfo(unsigned index) {
    ComponentTableEntry& entry = Components[index];
    entry.state = COMPONENT_ABSENT;
    unsigned marker = setComponentState(index, kvroot);
    if (entry.state == COMPONENT_PRESENT) {
        setComponentVersion(index, marker);
    } else if (is_ce_row(entry.name)) {
        search_ce_location(index);
    }
}

uint32_t setComponentState(unsigned index, const char* directory) {
    ComponentTableEntry& entry = Components[index];
    entry.state = COMPONENT_ABSENT;
    unsigned marker = 0;
    for (; entry.markers[marker] != nullptr; ++marker) {
        if (stricmp(entry.name, MONITOR_ROW) == 0 && kvmon == 0) break;
        char path[PATH_BUFFER_SIZE];
        if (!build_marker_path(path, directory, entry.markers[marker])) continue;
        // A marker that is there but not a regular file (a folder, a FIFO), or
        // one with a second name, counts, unopened.
        int marker_fd = open_marker(path);
        bool present = marker_fd != -1 || errno == EISDIR || errno == EINVAL || errno == EMLINK;
        if (marker_fd != -1) _posix_close(marker_fd);
        if (present) {
            entry.state = COMPONENT_PRESENT;
            ut_strcpy(entry.found, sizeof entry.found, path);
            break;
        }
    }
    return marker;
}

void setComponentVersion(unsigned index, unsigned /*marker*/) {
    ComponentTableEntry& entry = Components[index];
    delete entry.version;
    entry.version = new (std::nothrow) KVFileVersion();
    if (entry.version == nullptr) return;
    int marker_fd = open_marker(entry.found);
    if (marker_fd != -1) {
        read_version(entry, marker_fd);
        _posix_close(marker_fd);
    }
    if (entry.version->major == 0) {
        entry.version->set(DEFAULT_MAJOR, DEFAULT_MINOR, DEFAULT_PATCH, entry.version->build);
    }
}

uint32_t hasSuffix(const char* text, const char* suffix) {
    size_t text_length = std::strlen(text);
    size_t suffix_length = std::strlen(suffix);
    if (text_length <= suffix_length) return 0;
    return stricmp(text + text_length - suffix_length, suffix) == 0 ? 1 : 0;
}

const char* getComponentPlatformCode(const ComponentTableEntry* row) {
    if (row == nullptr) return getPlatformCode();
    if (is_ce_row(row->name)) return "WINCE";
    if (row->bitness == 32) return "SOLARIS_X86";
    if (row->bitness == 64) return "SOLARIS_X64";
    return getPlatformCode();
}

const char* getPlatformCode() { return "SOLARIS_X86"; }
