// The password and group databases over getpwuid_r and getgrouplist.
#include "platform/user_account.h"

#include <grp.h>
#include <unistd.h>

namespace {

// The room for a password entry's texts, and for the groups of one user
// (core/buffer_sizes.h, which names the library's buffer sizes, sits above
// this layer).
constexpr size_t PASSWORD_ENTRY_TEXTS_SIZE = 16384;
constexpr int LARGEST_GROUP_COUNT = 1024;

}  // namespace

passwd* password_entry_of(long uid, passwd* entry, char* buf, size_t size) {
    passwd* found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(uid), entry, buf, size, &found) != 0) {
        return nullptr;
    }
    return found;
}

long current_user_id() { return static_cast<long>(getuid()); }

long effective_user_id() { return static_cast<long>(geteuid()); }

e_group_membership group_membership(uint32_t uid, uint32_t gid) {
    passwd entry;
    char texts[PASSWORD_ENTRY_TEXTS_SIZE];
    const passwd* found = password_entry_of(uid, &entry, texts, sizeof texts);
    if (found == nullptr) return e_group_membership::UNKNOWN;
    if (found->pw_gid == gid) return e_group_membership::MEMBER;
    gid_t groups[LARGEST_GROUP_COUNT];
    int count = LARGEST_GROUP_COUNT;
    if (getgrouplist(found->pw_name, found->pw_gid, groups, &count) == -1) return e_group_membership::UNKNOWN;
    for (int i = 0; i < count; ++i)
        if (groups[i] == gid) return e_group_membership::MEMBER;
    return e_group_membership::NOT_MEMBER;
}
