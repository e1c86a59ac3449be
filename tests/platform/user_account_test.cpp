// The password database: the process's own entry, and an entry that does not fit.
#include "platform/user_account.h"

#include <unistd.h>

#include <gtest/gtest.h>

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
    EXPECT_EQ(password_entry_of(current_user_id(), &entry, tiny, sizeof tiny), nullptr);
    char buf[4096];
    EXPECT_EQ(password_entry_of(2147480000L, &entry, buf, sizeof buf), nullptr);
}
