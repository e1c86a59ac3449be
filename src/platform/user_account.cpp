// The password database over getpwuid_r.
#include "platform/user_account.h"

#include <unistd.h>

passwd* password_entry_of(long uid, passwd* entry, char* buf, size_t size) {
    passwd* found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(uid), entry, buf, size, &found) != 0) {
        return nullptr;
    }
    return found;
}

long current_user_id() { return static_cast<long>(getuid()); }
