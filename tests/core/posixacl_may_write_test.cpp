// Who may write a file, as its mode and its access ACL say (may_write_file):
// root and the file's owner, a user named by an entry by that entry, a member
// of the file's group or of a named group by those entries, everyone else by
// the others' bits; named entries and the groups' within the mask; never yes
// where a group's membership cannot be told and would decide no. The ACL
// comes through the seam; group membership from the system's databases (the
// user nobody and its primary group).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/posix/posixacl.h"
#include "core/posix/posixsyscalls.h"
#include "support/acl_attribute.h"

namespace may_write_file_cases {

constexpr uint32_t NOBODY_UID = 65534;
constexpr uint32_t FILE_OWNER_UID = 4242;
constexpr uint32_t OTHER_UID = 4243;
constexpr uint32_t NO_MEMBERS_GID = 4242424;  // a group no user is a member of
constexpr uint32_t NO_ID = 0xffffffff;
constexpr uint32_t UNLISTED_UID = 2147480000;  // a user the password database does not list

// The access ACL the stand-in for fgetxattr serves: none when empty, or the
// error it fails with.
std::string served_acl;
int served_error = 0;

ssize_t fgetxattr_serving_acl(int, const char*, void* value, size_t size) {
    if (served_error != 0) return errno = served_error, -1;
    if (served_acl.empty()) return errno = ENODATA, -1;
    if (size == 0) return static_cast<ssize_t>(served_acl.size());
    if (size < served_acl.size()) return errno = ERANGE, -1;
    std::memcpy(value, served_acl.data(), served_acl.size());
    return static_cast<ssize_t>(served_acl.size());
}

// The group nobody belongs to first; skips the test when there is no such user.
uint32_t nobodys_group() {
    const passwd* entry = ::getpwuid(NOBODY_UID);
    return entry == nullptr ? NO_ID : entry->pw_gid;
}

// Whether user may write a file of FILE_OWNER_UID with mode and group, whose
// access ACL is acl ("" for none) or fails to be read with read_error, as
// may_write_file answers; errno after.
bool may_write(uint32_t user, mode_t mode, uint32_t group, const std::string& acl, int read_error, int* error) {
    served_acl = acl;
    served_error = read_error;
    ScopedOverride serving(posix_syscalls.fgetxattr, &fgetxattr_serving_acl);
    a_posix_statbuf file{};
    file.mode = S_IFREG | mode;
    file.owner = FILE_OWNER_UID;
    file.group = group;
    errno = -1;
    const bool may = may_write_file(user, 3, file);
    *error = errno;
    return may;
}

TEST(PosixAclMayWrite, TheModeAndTheAccessAclSayWhoMayWriteAFile) {
    const uint32_t nogroup = nobodys_group();
    if (nogroup == NO_ID) GTEST_SKIP() << "no user nobody";
    const struct {
        const char* what;
        uint32_t user;
        mode_t mode;  // with an ACL, its group bits are the mask
        uint32_t group;
        std::vector<a_posix_acl_entry> acl;  // none when empty
        bool may;
    } cases[] = {
        {"root, whatever the mode", 0, 0400, NO_MEMBERS_GID, {}, true},
        {"the owner, whatever the mode", FILE_OWNER_UID, 0400, NO_MEMBERS_GID, {}, true},
        {"anyone of no group of the file, by the others' bits", NOBODY_UID, 0602, NO_MEMBERS_GID, {}, true},
        {"a member of the file's group, by the group's bits", NOBODY_UID, 0660, nogroup, {}, true},
        {"no one else by the group's bits", NOBODY_UID, 0660, NO_MEMBERS_GID, {}, false},
        {"no one whom no bits let write", NOBODY_UID, 0664, NO_MEMBERS_GID, {}, false},
        {"a user by the entry naming him, within the mask",
         NOBODY_UID,
         0660,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 6, NOBODY_UID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         true},
        {"not when the mask takes write from that entry",
         NOBODY_UID,
         0640,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 6, NOBODY_UID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_MASK, 4, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         false},
        {"not when the entry naming him lets only read",
         NOBODY_UID,
         0660,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 4, NOBODY_UID},
          {POSIX_ACL_GROUP_OBJ, 6, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         false},
        {"not when the entry naming him lets only read, whatever his group's says",
         NOBODY_UID,
         0660,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 4, NOBODY_UID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_GROUP, 6, nogroup},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         false},
        {"a member of a group by the entry naming it, within the mask",
         NOBODY_UID,
         0660,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_GROUP, 6, nogroup},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         true},
        {"not when the mask takes write from that entry",
         NOBODY_UID,
         0640,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_GROUP, 6, nogroup},
          {POSIX_ACL_MASK, 4, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         false},
        {"a member of the file's group by its entry",
         NOBODY_UID,
         0660,
         nogroup,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 6, OTHER_UID},
          {POSIX_ACL_GROUP_OBJ, 6, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         true},
        {"not by an entry naming another user",
         NOBODY_UID,
         0660,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 6, OTHER_UID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 0, NO_ID}},
         false},
        {"not a member whom the group's bits deny, whatever the others' bits", NOBODY_UID, 0606, nogroup, {}, false},
        {"not a user whose own entry denies him, whatever the others' bits",
         NOBODY_UID,
         0666,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 4, NOBODY_UID},
          {POSIX_ACL_GROUP_OBJ, 6, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 6, NO_ID}},
         false},
        {"not a member whose groups' entries deny him, whatever the others' bits",
         NOBODY_UID,
         0666,
         nogroup,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 6, OTHER_UID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 6, NO_ID}},
         false},
        {"anyone of no group the ACL names, by the others' bits",
         NOBODY_UID,
         0666,
         NO_MEMBERS_GID,
         {{POSIX_ACL_USER_OBJ, 6, NO_ID},
          {POSIX_ACL_USER, 6, OTHER_UID},
          {POSIX_ACL_GROUP_OBJ, 4, NO_ID},
          {POSIX_ACL_MASK, 6, NO_ID},
          {POSIX_ACL_OTHER, 6, NO_ID}},
         true},
        {"a user of unknown groups when the groups' and the others' bits let write",
         UNLISTED_UID,
         0666,
         NO_MEMBERS_GID,
         {},
         true},
        {"not a user of unknown groups when the group's bits may deny him",
         UNLISTED_UID,
         0606,
         NO_MEMBERS_GID,
         {},
         false},
        {"not a user of unknown groups by the group's bits", UNLISTED_UID, 0660, NO_MEMBERS_GID, {}, false},
    };
    for (const auto& [what, user, mode, group, acl, may] : cases) {
        SCOPED_TRACE(what);
        int error = 0;
        EXPECT_EQ(may_write(user, mode, group, acl.empty() ? "" : acl_attribute(acl), 0, &error), may);
        if (!may) {
            EXPECT_EQ(error, 0);
        }
    }
}

TEST(PosixAclMayWrite, AnAclThatCannotBeReadAnswersNoWithItsError) {
    const struct {
        const char* what;
        std::string acl;
        int read_error;
        int error;
    } cases[] = {
        {"reading it fails", "", EIO, EIO},
        {"it is of another layout", std::string("\x01\0\0\0", 4), 0, EINVAL},
    };
    for (const auto& [what, acl, read_error, error] : cases) {
        SCOPED_TRACE(what);
        int seen = 0;
        EXPECT_FALSE(may_write(NOBODY_UID, 0660, NO_MEMBERS_GID, acl, read_error, &seen));
        EXPECT_EQ(seen, error);
    }
}

}  // namespace may_write_file_cases
