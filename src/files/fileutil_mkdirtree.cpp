/*
 * Creates a folder and any missing ancestor folders by recursing upward from the path.
 * CreateDirectoryTree rejects a NULL path and supplies a case-ignoring OS collation when none is
 * given. create_tree copies the path into a fixed buffer and returns at once when a folder already
 * stands there. Otherwise it tries mkdir, and climbs to the parent only when mkdir fails with
 * ENOENT.
 */
#include "files/fileutil_dirtree.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "files/fileutil.h"

namespace {

bool create_tree(const char* path, int mode, UTCollation& collation) {
    char dir[PATH_BUFFER_SIZE];
    if (!ut_strcpy(dir, sizeof dir, path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    a_posix_statbuf status;
    if (_posix_stat(dir, &status) == 0) {
        if (S_ISDIR(status.mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    RemoveTrailingSlash(collation, dir);
    if (_posix_mkdir(dir, static_cast<mode_t>(mode)) == 0) return true;
    // A missing parent is the only failure worth climbing for; any other mkdir errno goes back to
    // the caller unchanged.
    if (errno != ENOENT) return false;

    // The parent keeps its final '/'. It must be shorter than path, so that the
    // walk up ends (a relative "a/" below a removed working directory would not).
    char parent[PATH_BUFFER_SIZE];
    ut_strcpy(parent, sizeof parent, dir);
    RemoveFilename(collation, parent);
    if (parent[0] == '\0' || std::strlen(parent) >= std::strlen(path)) return false;
    if (!create_tree(parent, mode, collation)) return false;
    // This retry runs only once the whole chain of ancestors exists.
    return _posix_mkdir(dir, static_cast<mode_t>(mode)) == 0;
}

}  // namespace

bool CreateDirectoryTree(char* path, int mode, UTCollation* collation) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (collation != nullptr) return create_tree(path, mode, *collation);
    CaseIgnoringOSCollation os_collation;
    return create_tree(path, mode, os_collation);
}
