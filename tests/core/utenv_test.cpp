#include "core/utenv.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/env_guard.h"

namespace {

const char variable[] = "KORVA_UTENV_TEST_VALUE";

TEST(UtEnv, CopiesASetValueEvenWhenEmpty) {
    EnvGuard guard;
    char buffer[150] = "untouched";
    guard.set(variable, "/opt/korva");
    EXPECT_EQ(ut_getenv(variable, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "/opt/korva");
    guard.set(variable, "");
    EXPECT_EQ(ut_getenv(variable, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(UtEnv, UnsetVariableGivesNullAndLeavesTheBufferAlone) {
    EnvGuard guard;
    guard.unset(variable);
    char buffer[150] = "untouched";
    EXPECT_EQ(ut_getenv(variable, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(ut_getenv2(variable), nullptr);
}

TEST(UtEnv, LongValueIsCutToTheBufferLessOne) {
    EnvGuard guard;
    guard.set(variable, std::string(200, 'v'));
    char buffer[150];
    EXPECT_EQ(ut_getenv(variable, buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), std::string(149, 'v'));
}

TEST(UtEnv, Getenv2GivesTheLibrarysOwnPointer) {
    EnvGuard guard;
    guard.set(variable, "value");
    EXPECT_EQ(ut_getenv2(variable), std::getenv(variable));
    EXPECT_STREQ(ut_getenv2(variable), "value");
}

}  // namespace
