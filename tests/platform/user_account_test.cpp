// The password and group databases: the process's own entry, an entry that does
// not fit, and whether a user belongs to a group.
#include "platform/user_account.h"

#include <unistd.h>

#include <gtest/gtest.h>

// The lookup fills caller-supplied storage, so on success the returned pointer is the caller's own
// entry; the ASSERT_EQ checks this before found is dereferenced.
TEST(UserAccount, TheCurrentUserIsTheProcesssRealUserAndHasAnEntry) {
    EXPECT_EQ(current_user_id(), static_cast<long>(getuid()));
    passwd entry;
    char buf[4096];
    const passwd* found = password_entry_of(current_user_id(), &entry, buf, sizeof buf);
    ASSERT_EQ(found, &entry);
    EXPECT_EQ(static_cast<long>(found->pw_uid), current_user_id());
}

TEST(UserAccount, AnEntryThatDoesNotFitTheBufferOrAMissingUserGivesNull) {
    passwd entry;
    char tiny[1];
    // The test expects null when the strings the entry needs do not fit the buffer, rather than a
    // partly filled entry.
    EXPECT_EQ(password_entry_of(current_user_id(), &entry, tiny, sizeof tiny), nullptr);
    char buf[4096];
    EXPECT_EQ(password_entry_of(2147480000L, &entry, buf, sizeof buf), nullptr);
}

TEST(UserAccount, AUserBelongsToItsPrimaryGroupToNoneWithoutMembersAndToUnknownGroupsWithoutAnEntry) {
    passwd entry;
    char buf[4096];
    const passwd* found = password_entry_of(current_user_id(), &entry, buf, sizeof buf);
    ASSERT_NE(found, nullptr);
    const uint32_t uid = static_cast<uint32_t>(current_user_id());
    // The primary group counts as membership; a group id the test expects to list no members gives
    // NOT_MEMBER, and a uid the test expects to have no password entry gives UNKNOWN rather than
    // NOT_MEMBER.
    EXPECT_EQ(group_membership(uid, found->pw_gid), e_group_membership::MEMBER);
    EXPECT_EQ(group_membership(uid, 4242424), e_group_membership::NOT_MEMBER);
    EXPECT_EQ(group_membership(2147480000u, found->pw_gid), e_group_membership::UNKNOWN);
}
