// The character table: case mappings and byte lengths, and stepping backwards.
#include <gtest/gtest.h>

#include "files/lschrfns.h"

namespace {

// After init, each of the 256 entries holds 1 above bit 16 as its byte length; bits 8 to 15 hold
// the lower-case form and bits 0 to 7 the upper-case form, so 'a' gives 0x61 and 0x41, while
// digits and bytes 128 to 255 get 0 there.
TEST(LSCharFunctions, InitGivesEveryByteLengthOneAndTheCLocaleCaseMaps) {
    LSCharFunctions.init();
    EXPECT_EQ(LSCharFunctions.initialized, 1u);
    for (unsigned c = 0; c < 256; ++c) {
        EXPECT_EQ(LSCharFunctions.entry[c] >> 16, 1u) << c;
    }
    EXPECT_EQ(LSCharFunctions.entry[static_cast<unsigned char>('a')], 0x1'61'41u);
    EXPECT_EQ(LSCharFunctions.entry[static_cast<unsigned char>('Z')], 0x1'7A'5Au);
    EXPECT_EQ(LSCharFunctions.entry[static_cast<unsigned char>('1')], 0x1'00'00u);
    for (unsigned c = 128; c < 256; ++c) {
        EXPECT_EQ(LSCharFunctions.entry[c] & 0xFFFFu, 0u) << c;
    }
    EXPECT_EQ(LSCharFunctions.multibyte, 0u);
}

// A default table has all-zero entries, yet char_length still reports 1 and prevChar with
// multibyte set steps back one byte, so a zero length is treated as one.
TEST(LSCharFunctions, AnUnfilledTableStillStepsOneByteAtATime) {
    LS_CharFunctions fresh;
    EXPECT_EQ(fresh.initialized, 0u);
    EXPECT_EQ(fresh.entry[static_cast<unsigned char>('a')], 0u);
    EXPECT_EQ(fresh.char_length('a'), 1u);
    fresh.multibyte = 1;
    const unsigned char text[] = "abc";
    EXPECT_EQ(fresh.prevChar(text, text + 3), text + 2);
}

TEST(LSCharFunctions, InitRunsOnlyOnce) {
    LS_CharFunctions table;
    table.init();
    table.entry[static_cast<unsigned char>('a')] = 0x7'00'00u;
    // The second init leaves the hand-set entry in place, because initialized stops the table
    // being filled again.
    table.init();
    EXPECT_EQ(table.entry[static_cast<unsigned char>('a')], 0x7'00'00u);
}

// With multibyte 0, prevChar steps back one byte, and at the start it returns the start.
TEST(LSCharFunctions, PrevCharFindsTheStartOfThePreviousCharacter) {
    LS_CharFunctions table;
    table.init();
    const unsigned char text[] = "ab\x81\x40z";
    EXPECT_EQ(table.prevChar(text, text), text);
    EXPECT_EQ(table.prevChar(text, text + 3), text + 2);

    table.multibyte = 1;
    // Once 0x81 is marked as a two-byte lead, stepping back from text+4, the 0x40 after it, lands
    // on text+2, so a trail byte is never returned as a character start.
    table.entry[0x81] = 2u << 16;
    EXPECT_EQ(table.prevChar(text, text), text);
    EXPECT_EQ(table.prevChar(text, text + 4), text + 2);
    EXPECT_EQ(table.prevChar(text, text + 3), text + 2);
    EXPECT_EQ(table.prevChar(text, text + 2), text + 1);
    // When the scan begins at text+2, the lead itself is the start, so text+3 steps back to
    // text+2.
    EXPECT_EQ(table.prevChar(text + 2, text + 3), text + 2);
}

}  // namespace
