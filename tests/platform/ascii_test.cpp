/*
 * Case folding and upper-casing change only ASCII letters and leave bytes above 0x7F alone. The
 * space test accepts exactly the six ASCII blanks.
 */
#include "platform/ascii.h"

#include <gtest/gtest.h>

TEST(Ascii, FoldsOnlyTheAsciiLetters) {
    EXPECT_EQ(fold_ascii('A'), 'a');
    EXPECT_EQ(fold_ascii('Z'), 'z');
    EXPECT_EQ(fold_ascii('a'), 'a');
    EXPECT_EQ(fold_ascii('['), '[');
    EXPECT_EQ(fold_ascii(0xC4), 0xC4);  // Latin-1 capital A with diaeresis stays as it is
    EXPECT_EQ(upper_ascii('z'), 'Z');
    EXPECT_EQ(upper_ascii(0xE4), 0xE4);
}

TEST(Ascii, SpaceIsTheSixAsciiBlanks) {
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        EXPECT_TRUE(is_ascii_space(c)) << int(c);
    // 0xA0 and 0x85 count as spaces in some encodings but not here.
    for (int c : {0x00, 0x61, 0xA0, 0x85})
        EXPECT_FALSE(is_ascii_space(static_cast<unsigned char>(c))) << c;
}
