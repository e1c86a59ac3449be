#include "failure_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/escaped_text.h"
#include "link_rule_walk.h"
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
    std::fprintf(stderr, "pagegen: cannot %s '%s': %s\n", action, escaped_text(path).c_str(),
                 escaped_text(reason).c_str());
}

const char* failure_reason(int error) {
    switch (error) {
        case LOCK_HELD_ELSEWHERE:
            return "locked by another program";
        case ESTALE:
            return "it was replaced or removed while pagegen used it";
        case EAGAIN:
            return "it changed while pagegen read it";
        case LINK_NOT_FOLLOWED:
            return "symbolic link not followed: it belongs to neither root, this user nor the owner of its target";
        case LINK_WITH_SECOND_NAME:
            return "symbolic link not followed: it has more than one name";
        case EINVAL:
            return "Not a regular file";
        default:
            return std::strerror(error);
    }
}

int installed_ini_error(int error) {
    switch (error) {
        case EAGAIN:
            return LOCK_HELD_ELSEWHERE;
        case ELOOP:
            return EINVAL;
        default:
            return error;
    }
}

void report_system_failure(const char* action, const char* path, int error) {
    report_failure(action, path, failure_reason(error), error);
}
