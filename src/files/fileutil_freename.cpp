/*
 * Classifies a path as taken, free or unknown from lstat's result and errno.
 */
#include "files/fileutil_freename.h"

#include <cerrno>

#include "core/posix/posixio.h"

NameState name_state(const char* path) {
    a_posix_statbuf status;
    if (_posix_lstat(path, &status) == 0) return NameState::TAKEN;
    return errno == ENOENT ? NameState::FREE : NameState::UNKNOWN;
}
