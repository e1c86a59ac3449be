#include "failure_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

void report_system_failure(const char* action, const char* path, int error) {
    report_failure(action, path, std::strerror(error), error);
}
