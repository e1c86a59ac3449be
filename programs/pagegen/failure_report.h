// pagegen's messages: one line on standard error for each failure, and one
// line only for a cause that stops many writes at once.
#pragma once

// Writes "pagegen: cannot <action> '<path>': <reason>" and a line feed to
// standard error. error is the error number behind reason (0 when none): a
// condition of the whole run rather than of one file (permission denied, a
// read-only file system, the file-size limit, a full disk or quota) is said
// once; a later failure for the same error number writes nothing.
void report_failure(const char* action, const char* path, const char* reason, int error = 0);

// report_failure with the system's text for the error number as the reason.
void report_system_failure(const char* action, const char* path, int error);
