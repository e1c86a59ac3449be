/*
 * getexecname names the running test program, and a testing override replaces it until a null
 * override restores the real name.
 */
#include "platform/execname.h"

#include <gtest/gtest.h>

#include <string>

TEST(Execname, NamesTheRunningTestProgram) {
    const char* name = getexecname();
    ASSERT_NE(name, nullptr);
    EXPECT_NE(std::string(name).find("platform_tests"), std::string::npos) << name;
}

TEST(Execname, TestOverrideTakesPrecedenceUntilCleared) {
    const std::string before = getexecname();
    set_execname_for_testing("/opt/fixture/bin32/recoder");
    EXPECT_STREQ(getexecname(), "/opt/fixture/bin32/recoder");
    set_execname_for_testing(nullptr);
    EXPECT_EQ(before, getexecname());
}
