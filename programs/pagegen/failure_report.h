// pagegen's messages: one line on standard error for each failure.
#pragma once

// Writes "pagegen: cannot <action> '<path>': <reason>" and a line feed to
// standard error.
void report_failure(const char* action, const char* path, const char* reason);

// report_failure with the system's text for the error number as the reason.
void report_system_failure(const char* action, const char* path, int error);
