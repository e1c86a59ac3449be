#include "regular_file_check.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "core/posix/posixio.h"

const char* refusal_reason(const char* path) {
    a_posix_statbuf status;
    if (_posix_lstat(path, &status) != 0) return nullptr;
    if (S_ISREG(status.mode)) return status.link_count > 1 ? std::strerror(EMLINK) : nullptr;
    return S_ISDIR(status.mode) ? std::strerror(EISDIR) : "Not a regular file";
}
