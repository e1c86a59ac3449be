#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool running_as_root() { return geteuid() == 0; }

bool become_nobody() {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

bool become_unprivileged() { return !running_as_root() || become_nobody(); }

NoAccess::NoAccess(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || chmod(path.c_str(), 0) != 0) {
            ADD_FAILURE() << "cannot take the permissions of " << path;
            continue;
        }
        saved_.emplace_back(path, status.st_mode & 07777);
    }
}

void NoAccess::restore() {
    for (const auto& [path, mode] : saved_)
        EXPECT_EQ(chmod(path.c_str(), mode), 0) << "cannot give back the mode of " << path;
    saved_.clear();
}
