// The password database and the process's user id.
#pragma once

#include <pwd.h>

#include <cstddef>
#include <cstdint>

// Reads the password entry of uid with getpwuid_r into entry, keeping its texts
// in (buf, size). Returns entry, or NULL when there is no entry, the entry does
// not fit buf or the database cannot be read.
passwd* password_entry_of(long uid, passwd* entry, char* buf, size_t size);

// The real user id of this process.
long current_user_id();

// The effective user id of this process: the user its file accesses are made as.
long effective_user_id();

// True when the user uid belongs to the group gid, as its primary group or as
// one of its supplementary groups in the group database. False when it does
// not, or when uid has no password entry or the databases cannot be read.
bool user_is_in_group(uint32_t uid, uint32_t gid);
