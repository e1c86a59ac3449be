#include "failure_report.h"

#include <cstdio>
#include <cstring>

void report_failure(const char* action, const char* path, const char* reason) {
    std::fprintf(stderr, "pagegen: cannot %s '%s': %s\n", action, path, reason);
}

void report_system_failure(const char* action, const char* path, int error) {
    report_failure(action, path, std::strerror(error));
}
