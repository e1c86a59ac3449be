#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

bool running_as_root() { return geteuid() == 0; }

bool become_nobody() {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

bool become_unprivileged() { return !running_as_root() || become_nobody(); }
