// The product's installable components and their detection under the
// installation root: marker files tell whether a component is installed, a
// "version=" line or the version record of an installed file its version.
#pragma once

#include <cstdint>

#include "core/buffer_sizes.h"
#include "core/kvfilever.h"

// Row states: not yet tested, absent, present.
inline constexpr uint32_t COMPONENT_NOT_TESTED = 0xFFFFFFFF;
inline constexpr uint32_t COMPONENT_ABSENT = 0;
inline constexpr uint32_t COMPONENT_PRESENT = 1;

struct ComponentTableEntry {
    const char* name;              // section name in installed.ini; NULL ends the table
    const char* code;              // product code, the "p" item of the update query
    const char* const* markers;    // NULL-terminated installation-relative paths, ':' for '/'
    uint32_t state;                // COMPONENT_NOT_TESTED, COMPONENT_ABSENT or COMPONENT_PRESENT
    char found[PATH_BUFFER_SIZE];  // full path of the marker found
    KVFileVersion* version;        // made when the row is found present, else NULL
    uint32_t bitness;              // 32, 64 or 0 (none)
};

// The 20 components in the order installed.ini and the query list them, and
// a terminating row whose name is NULL.
extern ComponentTableEntry Components[21];

// Deletes every row's version object.
void ComponentTableFini();

// The row's state, testing the row under kvroot on first use (marker search,
// then the version); later calls give the stored state without touching the
// file system. A marker path that does not fit PATH_BUFFER_SIZE counts as absent.
uint32_t isComponentInstalled(unsigned index);

// isComponentInstalled for the first row whose name equals name ignoring
// case; 1 when no row carries that name.
uint32_t isComponentInstalled(const char* name);

// Tests the row again, whatever its stored state.
void setComponentInfo(unsigned index);

// Searches the row's markers under directory (which ends in '/' or is empty):
// sets the state (present at the first marker that is a readable regular file,
// a folder or another file that is not regular, with its path in found; else
// absent). Markers below the root are reached under the link rule of
// link_rule_walk.h: a link it does not follow counts as absent, and only a
// regular file is ever opened. The monitor row stops at once while kvmon is 0.
// Returns the marker position where the search stopped.
uint32_t setComponentState(unsigned index, const char* directory);

// Makes the row's version object from its found path, opened under the link
// rule as a regular file only: the "version=" line of a fully qualified found
// path ending in "txt", else the version record inside the file (see
// VERSION_RECORD_SCAN_LIMIT); a marker with more than one name (a hard link)
// is not read. Major 0 (nothing read, or a record reading 0) gives 17.0.11
// with the build number kept. The marker position is not used. A version
// object that cannot be allocated leaves version NULL.
void setComponentVersion(unsigned index, unsigned marker);

// 1 when text is longer than suffix and ends with it ignoring case, else 0.
uint32_t hasSuffix(const char* text, const char* suffix);

// The platform code the update query sends for the row: "WINCE" for the two
// Windows CE rows, "SOLARIS_X86" for bitness 32, "SOLARIS_X64" for bitness 64,
// else (also for NULL) getPlatformCode().
const char* getComponentPlatformCode(const ComponentTableEntry* row);

// The platform code of this installation: "SOLARIS_X86". The codes are values
// of the update service's protocol, not a description of this machine.
const char* getPlatformCode();
