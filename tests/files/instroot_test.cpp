/*
 * Checks that the installation root is read from the KORVA17 environment variable into a buffer of
 * INSTALLATION_ROOT_SIZE bytes, with trailing slashes stripped so that "/" alone yields an empty
 * root, and that the count returned is the length written. An unset variable gives an empty root
 * and leaves errno untouched, while a value too long to fit as given is refused with ENAMETOOLONG
 * and an emptied buffer.
 */
#include "files/instroot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/env_guard.h"

namespace {

struct RootCase {
    const char* value;
    const char* root;
};

TEST(InstallationRoot, TakesKorva17WithoutItsTrailingSlashes) {
    const RootCase cases[] = {
        {"/opt/x/", "/opt/x"},
        {"/opt/x//", "/opt/x"},
        {"/opt/korva", "/opt/korva"},
        {"relative/dir", "relative/dir"},
        {"/", ""},
        {"///", ""},
        {"", ""},
    };
    for (const RootCase& c : cases) {
        EnvGuard env;
        env.set("KORVA17", c.value);
        // Pre-filled with "stale" to prove the buffer is rewritten, even to empty.
        char out[INSTALLATION_ROOT_SIZE] = "stale";
        errno = 0;
        EXPECT_EQ(GetInstallationRoot(out), std::string(c.root).size()) << c.value;
        EXPECT_STREQ(out, c.root) << c.value;
        EXPECT_EQ(errno, 0) << c.value;
    }
}

TEST(InstallationRoot, UnsetKorva17GivesEmptyRootAndLeavesErrno) {
    EnvGuard env;
    env.unset("KORVA17");
    char out[INSTALLATION_ROOT_SIZE] = "stale";
    errno = EACCES;
    EXPECT_EQ(GetInstallationRoot(out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, EACCES);
}

TEST(InstallationRoot, AcceptsTheLongestRootThatFitsAndRefusesOneMore) {
    EnvGuard env;
    char out[INSTALLATION_ROOT_SIZE];

    const std::string longest = "/" + std::string(1022, 'r');
    env.set("KORVA17", longest);
    EXPECT_EQ(GetInstallationRoot(out), 1023u);
    EXPECT_EQ(std::string(out), longest);

    // Trailing slashes count towards the limit: the value must fit as given.
    env.set("KORVA17", longest + "/");
    errno = 0;
    EXPECT_EQ(GetInstallationRoot(out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
