// Reports of unrecoverable conditions: to the system log and standard output.
#pragma once

// Reports message (NULL becomes "Unknown error") to the system log under the
// ident "Korvane", then writes it and a newline to standard output. Returns to
// the caller; it never ends the process and cannot fail visibly.
void ut_fatal(const char* message);

// Writes message to the system log at level error under ident (facility user).
// The message is logged literally, never used as a format.
void GenerateErrorLog(const char* message, const char* ident);
