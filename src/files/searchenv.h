// Finding a file in the working directory or along a search-path variable.
#pragma once

#include "core/buffer_sizes.h"

// Looks for name: first as given (a name that exists and begins with '.' or '/'
// is the result unchanged; any other existing name is prefixed with the working
// directory), then in each entry of the ':'-separated variable env_var (empty
// entries skipped, '"' dropped, '/' added). out (SEARCHENV_RESULT_SIZE bytes)
// receives the path found, or "" when there is none; a candidate that does not
// fit is never cut but passed over (errno ENAMETOOLONG). On success errno is
// what the caller had.
void _searchenv(const char* name, const char* env_var, char* out);
