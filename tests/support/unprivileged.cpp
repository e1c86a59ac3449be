/*
 * Drops root to the user nobody, or leaves other users as they are, and takes path modes away with
 * NoAccess, which saves and later gives back only the modes it changed.
 */
#include "support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool running_as_root() { return geteuid() == 0; }

bool become_nobody() {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    // Groups are dropped before the user id, since after setuid the process can no longer change
    // them.
    return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

bool become_unprivileged() { return !running_as_root() || become_nobody(); }

namespace {

// Sets the mode of path itself; a symbolic link is not followed (the change then fails).
bool set_own_mode(const std::string& path, mode_t mode) {
    return fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

NoAccess::NoAccess(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !set_own_mode(path, 0)) {
            ADD_FAILURE() << "cannot take the permissions of " << path;
            continue;
        }
        saved_.emplace_back(path, status.st_mode & 07777);
    }
}

void NoAccess::restore() {
    for (const auto& [path, mode] : saved_)
        EXPECT_TRUE(set_own_mode(path, mode)) << "cannot give back the mode of " << path;
    // Clearing makes later calls, the destructor's included, do nothing.
    saved_.clear();
}
