/*
 * Reads the soft RLIMIT_FSIZE, and maps a failed read, no limit, or a value beyond int64 range to
 * INT64_MAX.
 */
#include "platform/file_size_limit.h"

#include <sys/resource.h>

int64_t process_file_size_limit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(INT64_MAX))
        return INT64_MAX;
    return static_cast<int64_t>(limit.rlim_cur);
}
