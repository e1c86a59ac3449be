/*
 * Checks where the home directory comes from: HOME when it is set and allowed, otherwise the
 * password entry of the current user, and always the entry for the true-home call. The expected
 * entries are read with getpwuid and lose one final slash the same way, so the comparisons hold
 * whatever home the test account has. Steps that change the process's user run in a child process.
 */
#include "files/unixhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "support/child_process.h"
#include "support/env_guard.h"
#include "support/unprivileged.h"

namespace {

// The password database's home directory of uid, read with the C library's own call.
std::string password_home(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    if (entry == nullptr || entry->pw_dir == nullptr) {
        return "<none>";
    }
    std::string directory = entry->pw_dir;
    if (!directory.empty() && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

struct HomeCase {
    const char* value;
    const char* home;
};

TEST(HomeDirectory, TakesHomeWithOneFinalSlashRemoved) {
    const HomeCase cases[] = {
        {"/home/u/", "/home/u"}, {"/home/u", "/home/u"}, {"/home/u//", "/home/u/"}, {"/", ""}, {"", ""},
    };
    // Only one final slash is removed: "/home/u//" keeps one and "/" becomes empty. An empty HOME
    // counts as set and does not fall back.
    for (const HomeCase& c : cases) {
        EnvGuard env;
        env.set("HOME", c.value);
        char out[HOME_DIRECTORY_SIZE] = "stale";
        EXPECT_EQ(get_user_home_directory(out, 0), 1u) << c.value;
        EXPECT_STREQ(out, c.home) << c.value;
    }
}

TEST(HomeDirectory, UnsetHomeFallsBackToThePasswordEntry) {
    EnvGuard env;
    env.unset("HOME");
    char out[HOME_DIRECTORY_SIZE];
    ASSERT_EQ(get_user_home_directory(out, 0), 1u);
    EXPECT_EQ(std::string(out), password_home(getuid()));
}

TEST(HomeDirectory, TrueHomeAndSkipEnvIgnoreHome) {
    EnvGuard env;
    env.set("HOME", "/elsewhere/fixture-home");
    char out[HOME_DIRECTORY_SIZE];
    ASSERT_EQ(get_true_user_home_directory(out), 1u);
    EXPECT_EQ(std::string(out), password_home(getuid()));
    // A nonzero second argument ignores HOME, just as get_true_user_home_directory does.
    ASSERT_EQ(get_user_home_directory(out, 1), 1u);
    EXPECT_EQ(std::string(out), password_home(getuid()));
}

TEST(HomeDirectory, PasswordEntryOfAnotherUserIsFoundAfterDroppingToIt) {
    SKIP_UNLESS_ROOT("the process takes the user id of nobody");
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user nobody";
    }
    const uid_t nobody_uid = nobody->pw_uid;
    // The expected home is read before the child drops to nobody. The change of user is permanent
    // for the child, which is why it is not done in the test process.
    const std::string expected = password_home(nobody_uid);
    EnvGuard env;
    env.set("HOME", "/elsewhere/fixture-home");
    ChildResult child = run_in_child([&] {
        if (!become_nobody()) return 2;
        char out[HOME_DIRECTORY_SIZE];
        if (get_true_user_home_directory(out) != 1) {
            return 3;
        }
        return expected == out ? 0 : 4;
    });
    EXPECT_TRUE(child.exited_with(0)) << child.exit_code << child.err;
}

TEST(HomeDirectory, HomeThatDoesNotFitGivesNothing) {
    EnvGuard env;
    char out[HOME_DIRECTORY_SIZE];

    const std::string longest = "/" + std::string(1023, 'h');
    env.set("HOME", longest);
    // 1024 characters is the longest HOME taken. With a final slash the value is 1025 characters
    // and is refused, although it would be 1024 after trimming, so the limit is applied before the
    // slash is removed.
    ASSERT_EQ(get_user_home_directory(out, 0), 1u);
    EXPECT_EQ(std::string(out), longest);

    env.set("HOME", longest + "/");
    errno = 0;
    EXPECT_EQ(get_user_home_directory(out, 0), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(HomeDirectory, LookupOfAMissingUserGivesNull) {
    passwd entry;
    char work[PASSWORD_ENTRY_BUFFER_SIZE];
    // An unused id and a zero-length work buffer both give null; a found entry is returned in the
    // caller's entry.
    EXPECT_EQ(unix_getpwuid(0x7ffffff0L, &entry, work, sizeof work), nullptr);
    EXPECT_EQ(unix_getpwuid(0, &entry, work, 0), nullptr);
    const passwd* root = unix_getpwuid(0, &entry, work, sizeof work);
    ASSERT_EQ(root, &entry);
    EXPECT_STREQ(root->pw_name, "root");
}

}  // namespace
