// Overwriting a block with one byte value.
#include "platform/secure_wipe.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecureWipe, SetsExactlyTheGivenBytes) {
    std::string block = "0123456789";
    secure_wipe(block.data() + 2, 5, 0xDE);
    EXPECT_EQ(block, "01\xDE\xDE\xDE\xDE\xDE" "789");
    secure_wipe(block.data(), 0, 0);
    secure_wipe(nullptr, 4, 0);
    EXPECT_EQ(block, "01\xDE\xDE\xDE\xDE\xDE" "789");
}
