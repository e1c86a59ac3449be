// The user's home directory: from HOME, or from the password database.
#pragma once

#include <pwd.h>

#include "core/buffer_sizes.h"

// Looks up the password entry of uid with the reentrant call, keeping its texts
// in (buf, size). Returns entry, or NULL when there is no entry or it does not
// fit buf.
passwd* unix_getpwuid(long uid, passwd* entry, char* buf, int size);

// Writes the home directory into out (HOME_DIRECTORY_SIZE bytes; "" first): the
// value of HOME when skip_env is 0 and HOME is set (even to ""), else the
// directory of getuid()'s password entry; one final '/' is removed. Returns 1,
// or 0 with out "" when there is no entry, the entry has no directory, or the
// directory does not fit out (errno ENAMETOOLONG).
unsigned get_user_home_directory(char* out, unsigned skip_env);

// The same as get_user_home_directory(out, 1): from the password entry alone,
// never from HOME.
unsigned get_true_user_home_directory(char* out);
