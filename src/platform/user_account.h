// The password database and the process's user id.
#pragma once

#include <pwd.h>

#include <cstddef>

// Reads the password entry of uid with getpwuid_r into entry, keeping its texts
// in (buf, size). Returns entry, or NULL when there is no entry, the entry does
// not fit buf or the database cannot be read.
passwd* password_entry_of(long uid, passwd* entry, char* buf, size_t size);

// The real user id of this process.
long current_user_id();
