// Whole-path operations: canonical and cleaned absolute forms, containment and
// qualification tests, and the readability test.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/posix/posixpath.h"
#include "files/fileutil.h"
#include "files/path_chars.h"

namespace {

// Writes bytes at the end of a SanitizePath result, refusing any byte that would
// take the buffer's last place (which is kept for the NUL).
class BoundedPathWriter {
public:
    BoundedPathWriter(char* out, unsigned size, unsigned length) : out_(out), size_(size), length_(length) {}

    bool put(char c) {
        // The test length_ + 1 >= size_ keeps the last byte for the NUL. With size 8, lengths 0 to
        // 6 still accept a byte, so at most 7 bytes are written.
        if (length_ + 1 >= size_) {
            return false;
        }
        out_[length_++] = c;
        return true;
    }

    // Moves the end back onto the last '/' written, or to the start when there is none.
    void drop_last_component() {
        const void* slash = memrchr(out_, '/', length_);
        // With no '/' the end drops to 0. For "/a", the slash at 0 also gives length 0, so a ".."
        // at the root stays at the root and the next component starts again with '/'.
        length_ = slash ? static_cast<unsigned>(static_cast<const char*>(slash) - out_) : 0;
    }

    char* finish() {
        out_[length_] = '\0';
        return out_;
    }

private:
    char* out_;
    unsigned size_;
    unsigned length_;
};

bool is_dot_step(const char* p) { return p[0] == '.' && (p[1] == '/' || p[1] == '\0'); }

bool is_parent_step(const char* p) { return p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == '\0'); }

char* refuse_sanitized(char* out, int error) {
    out[0] = '\0';
    errno = error;
    return nullptr;
}

}  // namespace

char* CanonicalizePath(char* path, unsigned size) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    char resolved[PATH_MAX];
    // realpath needs every component to exist and leaves its own errno when it fails.
    if (!_posix_realpath(path, resolved)) {
        return nullptr;
    }
    size_t length = strlen(resolved);
    // The result must fit both PATH_MAX_LENGTH and the caller's size, NUL included; otherwise the
    // call gives ENAMETOOLONG and path is left untouched.
    if (length > PATH_MAX_LENGTH || length >= size) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    memcpy(path, resolved, length + 1);
    return path;
}

char* SanitizePath(char* out, unsigned size, const char* path) {
    if (!out || size == 0) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    if (!path) {
        return refuse_sanitized(out, EINVAL);
    }
    unsigned start_length = 0;
    if (!IsFullyQualifiedPathname(path)) {
        // A relative path is joined to the working folder, which getcwd writes straight into out.
        // getcwd's ERANGE means out is too small, so it is reported as ENAMETOOLONG.
        if (!_posix_getcwd(out, size)) {
            return refuse_sanitized(out, errno == ERANGE ? ENAMETOOLONG : errno);
        }
        // A working folder of "/" starts at length 0 because every component is written with its
        // own leading '/'; starting after the root would give "//a".
        start_length = strcmp(out, "/") == 0 ? 0 : static_cast<unsigned>(strlen(out));
    }
    BoundedPathWriter writer(out, size, start_length);
    const char* p = path;
    // Example: with the working folder /home/u and path "a/./b/../c", the loop writes /a, skips
    // ".", writes /b, drops it on "..", then writes /c and gives "/home/u/a/c".
    for (;;) {
        if (is_dot_step(p)) {
            p += p[1] ? 2 : 1;
        } else if (is_parent_step(p)) {
            p += p[2] ? 3 : 2;
            writer.drop_last_component();
        } else if (*p == '/') {
            ++p;
        } else {
            if (!writer.put('/')) {
                return refuse_sanitized(out, ENAMETOOLONG);
            }
            while (*p && *p != '/') {
                if (!writer.put(*p++)) {
                    return refuse_sanitized(out, ENAMETOOLONG);
                }
            }
            if (!*p) {
                return writer.finish();
            }
        }
    }
}

unsigned IsRelativeToParent(const UTCollation& collation, const char* path, unsigned allow_parent) {
    if (!path) {
        return 0;
    }
    unsigned dots = 0;
    bool at_start = true;
    long depth = 0;
    // Bytes of multibyte characters are passed over, so only one-byte '.' and '/' characters
    // count.
    for (PathCharWalk walk(collation, path); walk; walk.next()) {
        if (!walk.single_byte()) {
            continue;
        }
        if (*walk == '.') {
            ++dots;
            at_start = false;
        } else if (*walk != '/') {
            dots = 0;
            at_start = false;
        } else {
            // A component of exactly ".." lowers depth; a lone "." leaves it; a name or three or
            // more dots raise it. So "a/../b" stays at 0, while "../a" drops below 0 and is
            // refused.
            if (dots == 2) {
                if (!allow_parent) {
                    return 0;
                }
                --depth;
            } else if (dots > 2 || (dots == 0 && !at_start)) {
                ++depth;
            }
            dots = 0;
            at_start = true;
        }
        if (depth < 0) {
            return 0;
        }
    }
    // A final ".." without a '/' still climbs. It is accepted only with allow_parent and a level
    // to leave, so "a/.." gives 1 and ".." gives 0.
    if (dots == 2) {
        return allow_parent && depth >= 1 ? 1 : 0;
    }
    return 1;
}

// A lone "/" does not count; at least one byte must follow the slash.
unsigned IsFullyQualifiedPathname(const char* path) { return path && path[0] == '/' && path[1] != '\0' ? 1 : 0; }

// This tests readability (R_OK), not mere existence.
unsigned FileExists(const char* path) { return path && _posix_access(path, R_OK) == 0 ? 1 : 0; }
