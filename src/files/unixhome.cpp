// The user's home directory from HOME or the password database.
#include "files/unixhome.h"

#include <cerrno>
#include <cstring>

#include "core/utenv.h"
#include "platform/user_account.h"

namespace {

// Copies the directory text into out (HOME_DIRECTORY_SIZE bytes) without one
// final '/'. Returns 1, or 0 with out "" and errno ENAMETOOLONG when it does not fit.
// Only one goes, unlike the installation root (instroot.cpp), which loses every
// trailing '/': HOME is the user's own text, kept as given but for one final
// separator, while the root must never end in '/' since the locators add theirs.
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
    return password_entry_of(uid, entry, buf, static_cast<size_t>(size));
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
    const passwd* found = unix_getpwuid(current_user_id(), &entry, work, sizeof work);
    if (found == nullptr || found->pw_dir == nullptr) {
        return 0;
    }
    return store_home_directory(out, found->pw_dir);
}

unsigned get_true_user_home_directory(char* out) { return get_user_home_directory(out, 1); }
