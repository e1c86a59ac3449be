// KVFileVersion: four version numbers, from text or from a file's version record.
#include "core/kvfilever.h"

#include <cstdio>

#include "core/unixver.h"
#include "core/utstr.h"

KVFileVersion::KVFileVersion() : major(0), minor(0), patch(0), build(0), text{} {}

void KVFileVersion::set(int new_major, int new_minor, int new_patch, int new_build) {
    major = new_major;
    minor = new_minor;
    patch = new_patch;
    build = new_build;
}

// The four numbers go into a scratch array first, so a partial match such as "1.2.x", where sscanf
// reads only two, returns 0 before any field is touched.
unsigned KVFileVersion::set(const char* version_text) {
    if (version_text == nullptr) return 0;
    int numbers[4];
    if (std::sscanf(version_text, "%i.%i.%i.%i", &numbers[0], &numbers[1], &numbers[2], &numbers[3]) != 4) {
        return 0;
    }
    set(numbers[0], numbers[1], numbers[2], numbers[3]);
    return 1;
}

unsigned KVFileVersion::set_from_file(const char* path) { return GetZORUnixVer(path, &major, &minor, &patch, &build); }

unsigned KVFileVersion::set_from_descriptor(int fd) {
    return GetZORUnixVerOfDescriptor(fd, &major, &minor, &patch, &build);
}

const char* KVFileVersion::as_string() {
    // The returned pointer is the object's own buffer: it lives as long as the object, and each
    // call rewrites it.
    ut_snprintf(text, sizeof text, "%i.%i.%i.%i", major, minor, patch, build);
    return text;
}

std::strong_ordering operator<=>(const KVFileVersion& a, const KVFileVersion& b) {
    if (a.major != b.major) return a.major <=> b.major;
    if (a.minor != b.minor) return a.minor <=> b.minor;
    if (a.patch != b.patch) return a.patch <=> b.patch;
    return a.build <=> b.build;
}

bool operator==(const KVFileVersion& a, const KVFileVersion& b) { return (a <=> b) == 0; }
