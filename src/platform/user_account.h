// The password and group databases, and the process's user id.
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

// Whether a user belongs to a group.
enum class e_group_membership {
    MEMBER,      // the group is the user's primary group or one of its supplementary groups
    NOT_MEMBER,  // it is neither
    UNKNOWN,     // the user has no password entry, its entry or its groups do not fit the room
                 // kept for them, or the databases cannot be read
};

// Whether the user uid belongs to the group gid, by the password and group databases.
e_group_membership group_membership(uint32_t uid, uint32_t gid);
