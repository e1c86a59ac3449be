/*
 * Builds and tests candidate paths for the locators. A candidate is dir + '/' + name from
 * LS_BuildCandidate. LS_TestCandidate accepts it when it is an existing non-folder and the
 * optional callback agrees. LS_SearchDir tries one folder, LS_SearchSubDirs adds the subfolders
 * from search_locations whose kind bits match, and LS_SearchPath walks a ':'-separated environment
 * variable. LS_StorePath copies results out; when a result does not fit, it empties out and sets
 * ENAMETOOLONG.
 */
#include "files/lssearch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "core/utenv.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "platform/execname.h"

// Each row pairs a bit mask of kinds with a subfolder. A row is tried, in table order, when it
// shares a bit with the kind asked for, and the NULL row ends the table. For example, kind 0x80
// tries bin32/, eclipse/plugins/, jre180/bin/ and bin32/jre180/bin/.
const a_search_location search_locations[] = {
    {0xFFFF, "bin32/"}, {0xFE7E, "lib32/"},         {0x4, "java/"},        {0x210, "scripts/"},         {0x8, "res/"},
    {0x20, "tix/"},     {0x80, "eclipse/plugins/"}, {0x80, "jre180/bin/"}, {0x80, "bin32/jre180/bin/"}, {0, nullptr},
};

unsigned IsDirectory(const char* path) {
    a_posix_statbuf st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return path != nullptr && _posix_stat(path, &st) == 0 && S_ISDIR(st.mode) ? 1 : 0;
}

unsigned IsFile(const char* path) {
    // This is an F_OK existence test: a dangling link fails, while any non-folder such as a device
    // or FIFO passes.
    return path != nullptr && _posix_access(path, F_OK) == 0 && !IsDirectory(path) ? 1 : 0;
}

unsigned IsWritableDir(UTCollation& collation, const char* path) {
    if (path == nullptr) return 0;
    char dir[PATH_BUFFER_SIZE];
    // The path is copied first so the trailing slash can be trimmed without touching the caller's
    // string; a path longer than the buffer counts as not writable.
    if (!ut_strcpy(dir, sizeof dir, path)) return 0;
    RemoveTrailingSlash(collation, dir);
    return IsDirectory(dir) && _posix_access(dir, W_OK) == 0 ? 1 : 0;
}

unsigned LS_GetWritableDirFromEnv(UTCollation& collation, const char* variable, char* out, unsigned size) {
    // out must be non-NULL. It is emptied on every failure, including a value too long for size.
    out[0] = '\0';
    const char* value = ut_getenv2(variable);
    if (value == nullptr || !ut_strcpy(out, size, value) || !IsWritableDir(collation, out)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

// The second argument is not used. A missing path is made with mode 0777, less the umask; an
// existing path must be a writable folder.
unsigned create_dir_if_not_exists(const char* path, unsigned) {
    if (path == nullptr || *path == '\0') return 0;
    if (_posix_access(path, F_OK) != 0) return _posix_mkdir(path, 0777) == 0 ? 1 : 0;
    return IsDirectory(path) && _posix_access(path, W_OK) == 0 ? 1 : 0;
}

unsigned LS_StorePath(const char* path, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    if (!ut_strcpy(out, size, path)) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return static_cast<unsigned>(std::strlen(out));
}

unsigned GetPathFromExecName(UTCollation& collation, char* out, unsigned size) {
    // RemoveFilename cuts the executable's name from its path, and the length returned is that of
    // what remains.
    if (LS_GetExecFileName(out, size) == 0) return 0;
    RemoveFilename(collation, out);
    return static_cast<unsigned>(std::strlen(out));
}

unsigned IsJavaFile(UTCollation& collation, const char* name) {
    if (name == nullptr) return 0;
    const char* extension = FindExtensionSeparator(collation, name);
    if (extension == nullptr) return 0;
    // stricmp ignores case, so "A.JAR" matches. Only the text from the last dot of the last
    // component is compared, so "x.tar.zip" passes.
    for (const char* java_extension : {".class", ".cls", ".jar", ".zip"}) {
        if (stricmp(extension, java_extension) == 0) return 1;
    }
    return 0;
}

unsigned LS_TestCandidate(int kind, const char* path, a_qualify_callback accept) {
    if (!IsFile(path)) return 0;
    // A NULL callback accepts every existing non-folder.
    return accept == nullptr || accept(kind, path) != 0 ? 1 : 0;
}

unsigned LS_BuildCandidate(UTCollation& collation, const char* dir, const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (dir == nullptr || name == nullptr || *name == '\0') return 0;
    unsigned room = 0;
    if (ut_strcpy(out, size, dir)) {
        char* end = AppendPathSeparator(collation, out, size, &room);
        if (end != nullptr && ut_strcpy(end, room, name)) return 1;
    }
    // out is emptied again because a failed copy or join may have left a partial path in it.
    out[0] = '\0';
    return 0;
}

unsigned LS_StoreJoinedPath(UTCollation& collation, const char* dir, const char* name, char* out, unsigned size) {
    char path[PATH_BUFFER_SIZE];
    // The join is limited to PATH_BUFFER_SIZE whatever the caller's size; the result is then
    // checked against size by LS_StorePath.
    if (!LS_BuildCandidate(collation, dir, name, path, sizeof path)) {
        if (out != nullptr && size != 0) out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return LS_StorePath(path, out, size);
}

unsigned LS_SearchDir(UTCollation& collation, int kind, const char* name, const char* dir, char* out, unsigned size,
                      a_qualify_callback accept) {
    if (dir == nullptr || *dir == '\0') return 0;
    char candidate[PATH_BUFFER_SIZE];
    if (!LS_BuildCandidate(collation, dir, name, candidate, sizeof candidate)) return 0;
    if (!LS_TestCandidate(kind, candidate, accept)) return 0;
    return LS_StorePath(candidate, out, size);
}

unsigned LS_SearchSubDirs(UTCollation& collation, int kind, const char* name, const char* dir, char* out, unsigned size,
                          a_qualify_callback accept) {
    // The folder itself is tried before any subfolder.
    if (unsigned length = LS_SearchDir(collation, kind, name, dir, out, size, accept); length != 0) return length;
    for (const a_search_location* row = search_locations; row->subdirectory != nullptr; ++row) {
        if ((row->kinds & kind) == 0) continue;
        char subdirectory[PATH_BUFFER_SIZE];
        // A subfolder path that does not fit is skipped rather than ending the search.
        if (!LS_BuildCandidate(collation, dir, row->subdirectory, subdirectory, sizeof subdirectory)) continue;
        if (unsigned length = LS_SearchDir(collation, kind, name, subdirectory, out, size, accept); length != 0) {
            return length;
        }
    }
    return 0;
}

namespace {

// Builds one search-path entry (the bytes from entry to entry_end, double quotes
// dropped) + "/" (unless the entry ends with one) + name in (out, size).
// Returns 1; 0 when the entry is empty or the candidate does not fit.
unsigned build_entry_candidate(const char* entry, const char* entry_end, const char* name, char* out, unsigned size) {
    unsigned length = 0;
    for (const char* p = entry; p < entry_end; ++p) {
        if (*p == '"') continue;
        // Quotes are dropped while copying; the test length + 1 >= size keeps the last byte for
        // the NUL.
        if (length + 1 >= size) return 0;
        out[length++] = *p;
    }
    if (length == 0) return 0;
    out[length] = '\0';
    // An entry that already ends in '/' gets no second one, so "/opt/" and "x" give "/opt/x".
    if (out[length - 1] != '/' && !ut_strcat(out, size, "/")) return 0;
    return ut_strcat(out, size, name);
}

}  // namespace

unsigned _local_searchenv(int kind, const char* name, const char* variable, char* out, unsigned size,
                          a_qualify_callback accept) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr || *name == '\0' || variable == nullptr) return 0;
    const char* value = std::getenv(variable);
    if (value == nullptr) return 0;
    for (const char* entry = value; *entry != '\0';) {
        const char* entry_end = std::strchr(entry, ':');
        if (entry_end == nullptr) entry_end = entry + std::strlen(entry);
        // Each entry rebuilds its candidate from the start of out, overwriting the one that failed
        // before it.
        if (build_entry_candidate(entry, entry_end, name, out, size) && LS_TestCandidate(kind, out, accept)) {
            return static_cast<unsigned>(std::strlen(out));
        }
        entry = *entry_end == ':' ? entry_end + 1 : entry_end;
    }
    // out is emptied because the last entry tried may have left its candidate there.
    out[0] = '\0';
    return 0;
}

unsigned LS_SearchPath(int kind, const char* name, const char* variable, char* out, unsigned size,
                       a_qualify_callback accept) {
    char found[PATH_BUFFER_SIZE];
    // The search runs in a PATH_BUFFER_SIZE buffer, so a small caller buffer gets ENAMETOOLONG
    // from LS_StorePath instead of a silent miss.
    if (!_local_searchenv(kind, name, variable, found, sizeof found, accept)) return 0;
    return LS_StorePath(found, out, size);
}
