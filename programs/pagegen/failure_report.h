// pagegen's messages: one line on standard error for each failure, and one
// line only for a cause that stops many writes at once.
#pragma once

// Writes "pagegen: cannot <action> '<path>': <reason>" and a line feed to
// standard error, path and reason (which may hold names) with their control
// bytes escaped (escaped_text, core/escaped_text.h), so the line stays one.
// error is the error number behind reason (0 when none): a condition of the
// whole run rather than of one file (permission denied, a read-only file
// system, the file-size limit, a full disk or quota) is said once; a later
// failure for the same error number writes nothing.
void report_failure(const char* action, const char* path, const char* reason, int error = 0);

// The reason given for the error number, from the one table of pagegen's
// reasons: "locked by another program" for LOCK_HELD_ELSEWHERE (lock_wait.h);
// "it was replaced or removed while pagegen used it" for ESTALE (a file's
// name no longer leads to the file open, see inifile.h); "it changed while
// pagegen read it" for EAGAIN (a name swapped between its examination and its
// opening, see link_rule_walk.h); "symbolic link not followed: ..." for
// LINK_NOT_FOLLOWED and LINK_WITH_SECOND_NAME; "Not a regular file" for
// EINVAL, which pagegen's opens give for a FIFO, a device, a socket or a
// symbolic link where it writes; else the system's text.
const char* failure_reason(int error);

// The error number to report for error, the errno of a failed open, read or
// rewrite of installed.ini's object (inst_inifile.h): LOCK_HELD_ELSEWHERE for
// EAGAIN (another program holds a lock of the file), EINVAL for ELOOP (a
// symbolic link at its name, which the object never follows), else error.
int installed_ini_error(int error);

// report_failure with failure_reason(error) as the reason.
void report_system_failure(const char* action, const char* path, int error);
