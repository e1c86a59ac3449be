/*
 * Finds Java classes and archives by the product search, along CLASSPATH, or along a class path
 * passed in. LS_QualifyFileWithClassPath splits class_path at ':' and hands each entry to
 * find_along_class_path. That function takes an entry as the file itself when entry_names_file
 * matches, or else as a folder to join with name. The first existing non-folder found wins, and
 * the bare name is the last fallback.
 */
#include "files/lsclasspath.h"

#include <cstring>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "files/lssearch.h"
#include "files/path_chars.h"
#include "files/wlangnam.h"

namespace {

// True when the last path components of entry are name: entry is name, or ends
// with a one-byte '/' followed by name.
bool entry_names_file(const UTCollation& collation, const char* entry, const char* name) {
    bool at_component_start = true;
    for (PathCharWalk walk(collation, entry); walk; walk.next()) {
        // Compares name against the rest of the entry at each component start. Entry "lib/x.jar"
        // with name "x.jar" matches at "x.jar", but "libx.jar" does not, since its 'x' follows no
        // '/'.
        if (at_component_start && std::strcmp(walk.position(), name) == 0) return true;
        at_component_start = walk.single_byte() && *walk == '/';
    }
    return false;
}

// Walks class_path for name as LS_QualifyFileWithClassPath says and leaves the
// first file found in found (PATH_BUFFER_SIZE bytes). Returns 1, or 0.
unsigned find_along_class_path(UTCollation& collation, const char* name, const char* class_path, char* found) {
    const size_t name_length = std::strlen(name);
    for (const char* entry = class_path; *entry != '\0';) {
        const char* entry_end = std::strchr(entry, ':');
        if (entry_end == nullptr) entry_end = entry + std::strlen(entry);
        const size_t entry_length = static_cast<size_t>(entry_end - entry);
        if (entry_length != 0) {
            if (entry_length >= PATH_BUFFER_SIZE) return 0;
            char folder[PATH_BUFFER_SIZE];
            std::memcpy(folder, entry, entry_length);
            folder[entry_length] = '\0';
            if (entry_names_file(collation, folder, name)) {
                if (IsFile(folder)) return LS_StorePath(folder, found, PATH_BUFFER_SIZE) != 0 ? 1 : 0;
            } else {
                if (name_length + 1 + entry_length >= PATH_BUFFER_SIZE) return 0;
                if (LS_BuildCandidate(collation, folder, name, found, PATH_BUFFER_SIZE) && IsFile(found)) return 1;
            }
        }
        // Steps past the ':' or stops at the NUL; consecutive colons make empty entries, which the
        // length test above passes over.
        entry = *entry_end == ':' ? entry_end + 1 : entry_end;
    }
    return 0;
}

}  // namespace

unsigned LS_QualifyJarFile(int kind, const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr || *name == '\0') return 0;
    // A non-zero length from the product search ends the lookup; CLASSPATH is tried only after
    // that search fails.
    if (unsigned length = LS_QualifyKorvaFile(kind, name, out, size, defaultQualifyCB)) return length;
    return LS_SearchPath(kind, name, "CLASSPATH", out, size, defaultQualifyCB);
}

unsigned LS_QualifyFileWithClassPath(const char* name, const char* class_path, char* out, unsigned size) {
    if (class_path == nullptr) return LS_QualifyKorvaFile(LS_KIND_JAVA, name, out, size, defaultQualifyCB);
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr || *name == '\0') return 0;
    CaseIgnoringOSCollation collation;
    // Names without a Java extension give 0 before any file is tested.
    if (!IsJavaFile(collation, name)) return 0;
    char found[PATH_BUFFER_SIZE];
    if (find_along_class_path(collation, name, class_path, found)) return LS_StorePath(found, out, size);
    return IsFile(name) ? LS_StorePath(name, out, size) : 0;
}
