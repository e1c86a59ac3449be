/*
 * Moves a file aside under a numbered or ".old" name. RenameVersionedFile builds each candidate
 * name with MakeVersionedName and asks name_state whether it is free, then renames into the first
 * free one. When a positive limit is used up, it hands over to rotate_versions. That function
 * shifts the numbered copies down by one and puts the file at the highest number.
 */
#include "files/fileutil_version.h"

#include <cerrno>

#include "core/buffer_sizes.h"
#include "core/native64.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "files/fileutil_freename.h"

namespace {

// How many numbered names are tried when the caller gives no limit.
constexpr long DEFAULT_VERSION_LIMIT = 1000;

// Holds the decimal text of any 64-bit value: 19 digits, a minus sign and the NUL.
constexpr unsigned DECIMAL_TEXT_SIZE = 21;

// path.2 -> path.1, ..., path.max -> path.(max - 1), then path -> path.max, each
// rename replacing its target. Nothing moves unless path exists. Returns 1, or
// 0 with errno.
unsigned rotate_versions(const char* path, long max) {
    a_posix_statbuf status;
    if (_posix_lstat(path, &status) != 0) return 0;
    char older[VERSIONED_NAME_SIZE];
    char newer[VERSIONED_NAME_SIZE];
    for (long n = 2; n <= max; ++n) {
        if (!MakeVersionedName(older, sizeof older, path, n - 1) || !MakeVersionedName(newer, sizeof newer, path, n)) {
            return 0;
        }
        // Each rename overwrites the lower number, so the old content of path.1 goes first. A
        // failure partway through leaves the chain partly shifted.
        if (_posix_rename(newer, older) != 0) return 0;
    }
    if (!MakeVersionedName(newer, sizeof newer, path, max)) return 0;
    return _posix_rename(path, newer) == 0 ? 1 : 0;
}

}  // namespace

unsigned MakeVersionedName(char* out, unsigned size, const char* base, long n) {
    if (out == nullptr || base == nullptr) {
        errno = EINVAL;
        return 0;
    }
    char number[DECIMAL_TEXT_SIZE];
    i64toa(n, number, 10);
    char* end = out;
    unsigned room = size;
    // Each ut_strcpy advances end and shrinks room, so the three pieces chain together; base "log"
    // and n 3 give "log.3".
    if (ut_strcpy(end, room, base, &end, &room) && ut_strcpy(end, room, ".", &end, &room) &&
        ut_strcpy(end, room, number, &end, &room)) {
        return 1;
    }
    if (size != 0) out[0] = '\0';
    errno = ENAMETOOLONG;
    return 0;
}

unsigned RenameVersionedFile(char* path, long max) {
    if (path == nullptr) {
        errno = EINVAL;
        return 0;
    }
    char target[VERSIONED_NAME_SIZE];
    if (max < 0) {
        if (!ut_strcpy(target, sizeof target, path) || !ut_strcat(target, sizeof target, ".old")) {
            errno = ENAMETOOLONG;
            return 0;
        }
        return _posix_rename(path, target) == 0 ? 1 : 0;
    }
    const long limit = max == 0 ? DEFAULT_VERSION_LIMIT : max;
    for (long n = 1; n <= limit; ++n) {
        if (!MakeVersionedName(target, sizeof target, path, n)) return 0;
        const NameState state = name_state(target);
        // UNKNOWN stops at once with lstat's errno, so no rename targets a name that may already
        // be in use.
        if (state == NameState::UNKNOWN) return 0;
        if (state == NameState::FREE) return _posix_rename(path, target) == 0 ? 1 : 0;
    }
    if (max == 0) {
        errno = EEXIST;
        return 0;
    }
    return rotate_versions(path, max);
}
