// The message of a database-initialisation error, formatted through message strings.
#pragma once

#include "messages/mapierr.h"
#include "messages/utlangstring.h"

// The message of code into (out, size). A code with a message of its own: that
// message with first and second as its first two values; when the message
// would read anything but up to those two strings, its text stands as it is.
// Any other code: the message of the code as a system error number, with the
// code as its one int value (Strerror). Returns out.
char* MapADBInitErrorToString(UTLangStringBase& strings, a_db_init_error code, char* out, unsigned size,
                              const char* first, const char* second);
