/*
 * Checks ut_getenv and ut_getenv2. ut_getenv copies a variable into the caller's buffer and
 * returns that buffer, cutting long values to the size less one; for an unset variable it returns
 * null and leaves the buffer alone. ut_getenv2 returns the C library's own pointer. EnvGuard sets
 * and unsets the test variable.
 */
#include "core/utenv.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/env_guard.h"

namespace {

const char VARIABLE[] = "KORVA_UTENV_TEST_VALUE";

TEST(UtEnv, CopiesASetValueEvenWhenEmpty) {
    EnvGuard guard;
    char buffer[150] = "untouched";
    guard.set(VARIABLE, "/opt/korva");
    EXPECT_EQ(ut_getenv(VARIABLE, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "/opt/korva");
    guard.set(VARIABLE, "");
    EXPECT_EQ(ut_getenv(VARIABLE, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(UtEnv, UnsetVariableGivesNullAndLeavesTheBufferAlone) {
    EnvGuard guard;
    guard.unset(VARIABLE);
    char buffer[150] = "untouched";
    EXPECT_EQ(ut_getenv(VARIABLE, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(ut_getenv2(VARIABLE), nullptr);
}

TEST(UtEnv, LongValueIsCutToTheBufferLessOne) {
    EnvGuard guard;
    guard.set(VARIABLE, std::string(200, 'v'));
    char buffer[150];
    EXPECT_EQ(ut_getenv(VARIABLE, buffer, sizeof buffer), buffer);
    // A 200-character value in a 150-byte buffer keeps 149 characters plus the terminator.
    EXPECT_EQ(std::string(buffer), std::string(149, 'v'));
}

TEST(UtEnv, Getenv2GivesTheLibrarysOwnPointer) {
    EnvGuard guard;
    guard.set(VARIABLE, "value");
    EXPECT_EQ(ut_getenv2(VARIABLE), std::getenv(VARIABLE));
    EXPECT_STREQ(ut_getenv2(VARIABLE), "value");
}

}  // namespace
