// Access to environment variables.
#pragma once

// Copies the value of the variable name into buffer (size bytes), cut to
// size - 1 bytes and NUL-terminated when size is not 0, and returns buffer.
// A variable set to "" gives "". Returns NULL, leaving buffer untouched, when
// the variable is not set.
char* ut_getenv(const char* name, char* buffer, unsigned size);

// Returns the C library's pointer to the value of name, NULL when unset.
char* ut_getenv2(const char* name);
