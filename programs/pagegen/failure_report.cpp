#include "failure_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lock_wait.h"

namespace {

// The error numbers that speak of the run or of the file system, not of one
// file, and whether each was reported already.
struct RunCondition {
    int error;
    bool reported;
};
RunCondition run_conditions[] = {{EACCES, false}, {EROFS, false}, {EFBIG, false}, {ENOSPC, false}, {EDQUOT, false}};

// True when error is a condition of the run that was reported already; marks
// it reported otherwise.
bool said_already(int error) {
    for (RunCondition& condition : run_conditions) {
        if (condition.error != error) continue;
        if (condition.reported) return true;
        condition.reported = true;
    }
    return false;
}

}  // namespace

void report_failure(const char* action, const char* path, const char* reason, int error) {
    if (said_already(error)) return;
    std::fprintf(stderr, "pagegen: cannot %s '%s': %s\n", action, path, reason);
}

const char* failure_reason(int error) {
    switch (error) {
        case LOCK_HELD_ELSEWHERE:
            return "locked by another program";
        case ESTALE:
            return "it was replaced or removed while pagegen used it";
        default:
            return std::strerror(error);
    }
}

void report_system_failure(const char* action, const char* path, int error) {
    report_failure(action, path, failure_reason(error), error);
}
