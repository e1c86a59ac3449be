// The user's home directory from HOME or the password database.
#include "files/unixhome.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/utenv.h"

namespace {

// Copies the directory text into out (HOME_DIRECTORY_SIZE bytes) without one
// final '/'. Returns 1, or 0 with out "" and errno ENAMETOOLONG when it does not fit.
unsigned store_home_directory(char* out, const char* directory) {
    size_t length = std::strlen(directory);
    if (length >= HOME_DIRECTORY_SIZE) {
        errno = ENAMETOOLONG;
        return 0;
    }
    if (length > 0 && directory[length - 1] == '/') {
        --length;
    }
    std::memcpy(out, directory, length);
    out[length] = '\0';
    return 1;
}

}  // namespace

passwd* unix_getpwuid(long uid, passwd* entry, char* buf, int size) {
    if (size <= 0) {
        return nullptr;
    }
    passwd* found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(uid), entry, buf, static_cast<size_t>(size), &found) != 0) {
        return nullptr;
    }
    return found;
}

unsigned get_user_home_directory(char* out, unsigned skip_env) {
    out[0] = '\0';
    if (skip_env == 0) {
        if (const char* home = ut_getenv2("HOME"); home != nullptr) {
            return store_home_directory(out, home);
        }
    }
    passwd entry;
    char work[PASSWORD_ENTRY_BUFFER_SIZE];
    const passwd* found = unix_getpwuid(static_cast<long>(getuid()), &entry, work, sizeof work);
    if (found == nullptr || found->pw_dir == nullptr) {
        return 0;
    }
    return store_home_directory(out, found->pw_dir);
}

unsigned get_true_user_home_directory(char* out) { return get_user_home_directory(out, 1); }
