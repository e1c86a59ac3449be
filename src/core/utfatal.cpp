// Fatal-error reports: the system log, then standard output.
#include "core/utfatal.h"

#include <cstdio>
#include <syslog.h>

namespace {

// The system-log facility of every report.
const int SyslogFacility = LOG_USER;

}  // namespace

void GenerateErrorLog(const char* message, const char* ident) {
    openlog(ident, 0, SyslogFacility);
    syslog(LOG_ERR, "%s", message);
    closelog();
}

void ut_fatal(const char* message) {
    if (message == nullptr) {
        message = "Unknown error";
    }
    GenerateErrorLog(message, "Korvane");
    std::puts(message);
}
