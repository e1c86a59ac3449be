/*
 * Looks at what stands at a path, without following a link, and turns it into the error number
 * that makes a writer refuse it.
 */
#include "regular_file_check.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/posix/posixio.h"

int refusal_error(const char* path) {
    a_posix_statbuf status;
    if (_posix_lstat(path, &status) != 0) return 0;
    if (S_ISREG(status.mode)) return status.link_count > 1 ? EMLINK : 0;
    return S_ISDIR(status.mode) ? EISDIR : EINVAL;
}
