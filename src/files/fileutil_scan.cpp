// Scanners: find separators, dots and the file name in a path, one character at a time.
#include "files/fileutil.h"
#include "files/path_chars.h"

namespace {

// Modes 0 and 1 accept only '/', and PATH_SEPARATORS_ALL also accepts '\\' and ':'. Any other mode
// matches nothing, so the finders then return NULL, or the whole path for FindFilename.
bool is_separator(char c, int mode) {
    if (mode == 0 || mode == 1) {
        return c == '/';
    }
    if (mode == PATH_SEPARATORS_ALL) {
        return c == '/' || c == '\\' || c == ':';
    }
    return false;
}

}  // namespace

char* FindLastPathSeparator(const UTCollation& collation, const char* path, int mode) {
    const char* last = nullptr;
    // The walk covers the whole string and keeps the last match; only one-byte characters can
    // match.
    for (PathCharWalk walk(collation, path); walk; walk.next()) {
        if (walk.single_byte() && is_separator(*walk, mode)) {
            last = walk.position();
        }
    }
    return const_cast<char*>(last);
}

char* FindFilename(const UTCollation& collation, const char* path, int mode) {
    const char* separator = FindLastPathSeparator(collation, path, mode);
    return const_cast<char*>(separator ? separator + 1 : path);
}

char* FindNextPathSeparator(const UTCollation& collation, const char* path, int mode) {
    for (PathCharWalk walk(collation, path); walk; walk.next()) {
        if (walk.single_byte() && is_separator(*walk, mode)) {
            return const_cast<char*>(walk.position());
        }
    }
    return nullptr;
}

char* FindNextUNCSeparator(const UTCollation& collation, const char* path) {
    return FindNextPathSeparator(collation, path, PATH_SEPARATORS_SLASH);
}

char* FindExtensionSeparator(const UTCollation& collation, const char* path) {
    const char* dot = nullptr;
    for (PathCharWalk walk(collation, path); walk; walk.next()) {
        if (!walk.single_byte()) {
            continue;
        }
        // A '/' forgets any earlier dot, so a dot found only in a folder name gives NULL. For
        // example, "a.d/f" has no extension, while "f.tar.gz" gives ".gz".
        if (*walk == '/') {
            dot = nullptr;
        } else if (*walk == '.') {
            dot = walk.position();
        }
    }
    return const_cast<char*>(dot);
}
