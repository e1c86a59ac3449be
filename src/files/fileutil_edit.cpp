// Editors: add or remove separators, file names and extensions. A result that
// would not fit its buffer leaves the path as it was and reports ENAMETOOLONG.
#include <cerrno>
#include <cstring>

#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/path_chars.h"

namespace {

// Copies n bytes of src and a NUL into (out, size). Returns true when they fit;
// otherwise out becomes "" (size non-zero) and errno ENAMETOOLONG.
bool copy_whole(char* out, unsigned size, const char* src, unsigned n) {
    // n equal to size fails, because the NUL needs byte n.
    if (n < size) {
        memcpy(out, src, n);
        out[n] = '\0';
        return true;
    }
    if (size != 0) {
        out[0] = '\0';
    }
    errno = ENAMETOOLONG;
    return false;
}

// Length of the text in a buffer of size bytes, or -1 (errno ENAMETOOLONG) when
// the buffer holds no NUL.
long text_length(const char* path, unsigned size) {
    unsigned length = ut_strnlen(path, size);
    // A length equal to size means no NUL was found within the buffer.
    if (length == size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return length;
}

// Writes "." (unless ext begins with '.') and ext at path + at, when that and a
// NUL fit in size bytes. Returns path, or NULL (nothing written, errno ENAMETOOLONG).
char* put_extension(char* path, unsigned size, unsigned at, const char* ext) {
    unsigned dot = ext[0] == '.' ? 0 : 1;
    size_t ext_length = strlen(ext);
    // The left side is the final text length, and the NUL needs one more byte. Example: "file"
    // with "txt" gives 4 + 1 + 3 = 8, so size must be at least 9.
    if (at + dot + ext_length >= size) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    if (dot) {
        path[at] = '.';
    }
    // Copies ext's own NUL as well, which terminates the path.
    memcpy(path + at + dot, ext, ext_length + 1);
    return path;
}

}  // namespace

char* AppendPathSeparator(const UTCollation& collation, char* path, unsigned size, unsigned* room) {
    if (room) {
        *room = 0;
    }
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    long length = text_length(path, size);
    if (length < 0) {
        return nullptr;
    }
    char* end = path + length;
    const char* last = FindLastPathSeparator(collation, path, PATH_SEPARATORS_SLASH);
    // Nothing is added when the last '/' is already the final character. An empty path has no '/'
    // and so becomes "/".
    if (!last || last + 1 != end) {
        // Needs room for the new '/' and the NUL.
        if (static_cast<unsigned>(length) + 2 > size) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        *end++ = '/';
        *end = '\0';
    }
    if (room) {
        *room = static_cast<unsigned>(path + size - end);
    }
    return end;
}

char* GetFilename(const UTCollation& collation, const char* path, char* out, unsigned size) {
    if (!path) {
        return copy_whole(out, size, "", 0) ? out : nullptr;
    }
    const char* name = FindFilename(collation, path, PATH_SEPARATORS_SLASH);
    return copy_whole(out, size, name, static_cast<unsigned>(strlen(name))) ? out : nullptr;
}

char* GetFilenameNoExtension(const UTCollation& collation, const char* path, char* out, unsigned size) {
    if (!path) {
        return copy_whole(out, size, "", 0) ? out : nullptr;
    }
    const char* name = FindFilename(collation, path, PATH_SEPARATORS_SLASH);
    // The dot is searched only after the last '/', so it lies inside the name or is NULL. For
    // ".profile" the dot equals name, giving length 0.
    const char* dot = FindExtensionSeparator(collation, path);
    size_t length = dot ? static_cast<size_t>(dot - name) : strlen(name);
    return copy_whole(out, size, name, static_cast<unsigned>(length)) ? out : nullptr;
}

char* RemoveFilename(const UTCollation& collation, char* path) {
    if (!path) {
        return nullptr;
    }
    char* separator = FindLastPathSeparator(collation, path, PATH_SEPARATORS_SLASH);
    *(separator ? separator + 1 : path) = '\0';
    return path;
}

char* AppendExtension(const UTCollation& collation, char* path, unsigned size, const char* ext) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    long length = text_length(path, size);
    if (length < 0) {
        return nullptr;
    }
    // A name that already holds a '.' is returned unchanged as success, not as NULL.
    if (!ext || FindExtensionSeparator(collation, path)) {
        return path;
    }
    return put_extension(path, size, static_cast<unsigned>(length), ext);
}

char* ReplaceExtension(const UTCollation& collation, char* path, unsigned size, const char* ext) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    long length = text_length(path, size);
    if (length < 0) {
        return nullptr;
    }
    char* dot = FindExtensionSeparator(collation, path);
    // Without a dot the cut is at the text's end, so ext is simply appended.
    unsigned cut = dot ? static_cast<unsigned>(dot - path) : static_cast<unsigned>(length);
    if (!ext) {
        path[cut] = '\0';
        return path;
    }
    return put_extension(path, size, cut, ext);
}

void RemoveTrailingSlash(const UTCollation& collation, char* path) {
    const char* first = nullptr;
    const char* last = nullptr;
    const char* end = path;
    // Steps a whole character at a time, so only one-byte '/' characters are counted and a trail
    // byte cannot match.
    for (PathCharWalk walk(collation, path); walk; walk.next()) {
        if (walk.single_byte() && *walk == '/') {
            first = first ? first : walk.position();
            last = walk.position();
        }
        end = walk.position() + walk.length();
    }
    // The last != first test keeps "/" and the single '/' of "a/".
    if (last && last + 1 == end && last != first) {
        path[last - path] = '\0';
    }
}

void RemoveTrailingBackslash(const UTCollation& collation, char* path) {
    const char* first_separator = nullptr;
    const char* last_backslash = nullptr;
    const char* end = path;
    for (PathCharWalk walk(collation, path); walk; walk.next()) {
        if (walk.single_byte()) {
            char c = *walk;
            // The first separator may be any of '\\', '/' or ':'.
            if (!first_separator && (c == '\\' || c == '/' || c == ':')) {
                first_separator = walk.position();
            }
            if (c == '\\') {
                last_backslash = walk.position();
            }
        }
        end = walk.position() + walk.length();
    }
    // Example: in "C:\" the ':' at 1 is the first separator and the backslash at 2 follows it, so
    // it stays. In "a\b\" the backslash at 3 is removed.
    if (last_backslash && last_backslash + 1 == end && last_backslash != first_separator &&
        last_backslash != first_separator + 1) {
        path[last_backslash - path] = '\0';
    }
}

void RemoveQuotes(char* s) {
    if (!s) {
        return;
    }
    char* out = s;
    // Compacts in place: out never passes in, so no unread byte is overwritten.
    for (const char* in = s; *in; ++in) {
        if (*in != '"') {
            *out++ = *in;
        }
    }
    *out = '\0';
}
