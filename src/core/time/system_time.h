// The C library's broken-down times of now and of a file's three times.
#pragma once

#include <ctime>

#include "core/posix/posixstatbuf.h"

// Fills *out with the current time broken down: selector 0 local time, 1 UTC.
// Returns out, or NULL when the time cannot be broken down or the selector is
// neither (then *out is not touched).
struct tm* FindCurrentTime(struct tm* out, int selector);

// Zeroes *st and the three records, fills *st with the status of path and the
// records with its change, modification and access times broken down (UTC
// when utc is non-zero, else local time). Returns 1 when the file was found
// and all three times converted, else 0 (the records then zeroed or partly filled).
int FindFileInfo(const char* path, a_posix_statbuf* st, struct tm* changed, struct tm* modified, struct tm* accessed,
                 int utc);
