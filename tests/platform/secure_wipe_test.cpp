// Overwriting a block with one byte value.
#include "platform/secure_wipe.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecureWipe, SetsExactlyTheGivenBytes) {
    const std::string wiped = std::string("01") + std::string(5, '\xDE') + "789";
    std::string block = "0123456789";
    // Only the five bytes from offset 2 change.
    secure_wipe(block.data() + 2, 5, 0xDE);
    EXPECT_EQ(block, wiped);
    secure_wipe(block.data(), 0, 0);
    // A zero length and a null block with length 4 both leave the block as it was.
    secure_wipe(nullptr, 4, 0);
    EXPECT_EQ(block, wiped);
}
