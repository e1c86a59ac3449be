// Legacy collation classification and case mapping, in single-byte and
// multibyte mode, into buffers and between streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "collate/collation_fixture.h"
#include "collate/test_streams.h"

namespace {

// Only the first byte's class bits decide: "a1" is alpha though '1' is a digit. A length of 0
// answers 0 for every class even with 'a' present. The lead byte 0x81 makes a two-byte character
// that is neither letter, digit nor space, despite its lead-letter class.
TEST(LegacyClassify, ClassBitsOfTheFirstByteDecideAndMultibyteCharactersAreNeitherLetterNorDigit) {
    const LegacyCollation c = make_test_collation(true, CASE_IGNORE);
    struct Case {
        const char* text;
        unsigned len;
        unsigned char alpha, num, alphanum, space;
    };
    const Case cases[] = {
        {"a1", 2, 1, 0, 1, 0},
        {"7", 1, 0, 1, 1, 0},
        {" ", 1, 0, 0, 0, 1},
        {"-", 1, 0, 0, 0, 0},
        {"a", 0, 0, 0, 0, 0},
        {"\x81"
         "a",
         2, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.do_is_alpha(u8(k.text), k.len), k.alpha) << k.text;
        EXPECT_EQ(c.do_is_num(u8(k.text), k.len), k.num) << k.text;
        EXPECT_EQ(c.do_is_alphanum(u8(k.text), k.len), k.alphanum) << k.text;
        EXPECT_EQ(c.do_is_space(u8(k.text), k.len), k.space) << k.text;
    }
}

// char_toupper and char_tolower map only the first character and return the bytes written, 1 for
// "ab". An empty buffer or an empty text gives 0.
TEST(LegacyCaseMapping, CharacterMappingMapsOneByteAndCopiesAMultibyteCharacterCutToTheBuffer) {
    const LegacyCollation multi = make_test_collation(true, CASE_IGNORE);
    unsigned char out[4] = {0, 0, 0, 0};
    EXPECT_EQ(multi.char_toupper(out, 4, u8("ab"), 2), 1u);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(multi.char_tolower(out, 4, u8("Q"), 1), 1u);
    EXPECT_EQ(out[0], 'q');
    EXPECT_EQ(multi.char_tolower(out, 0, u8("Q"), 1), 0u);
    EXPECT_EQ(multi.char_tolower(out, 4, u8("Q"), 0), 0u);

    // A two-byte character is copied unmapped, so its trail 'A' stays upper case.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(multi.char_tolower(out, 4,
                                 u8("\x81"
                                    "A"),
                                 2),
              2u);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 'A');
    // A one-byte buffer gets only the lead byte; out[1] is left at 0.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(multi.char_tolower(out, 1,
                                 u8("\x81"
                                    "A"),
                                 2),
              1u);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 0);

    // In single-byte mode 0x81 is a whole character, so one byte is written.
    const LegacyCollation single = make_test_collation(false, CASE_IGNORE);
    EXPECT_EQ(single.char_tolower(out, 4,
                                  u8("\x81"
                                     "A"),
                                  2),
              1u);
    EXPECT_EQ(out[0], 0x81);
}

// In both modes at most the buffer's size is written and counted. A terminator follows only when
// room remains: "abcde" into 3 gives "ABC" with the '#' after it untouched, while "ab" into 3
// gives "AB" and a NUL.
TEST(LegacyCaseMapping, BufferMappingIsCutToTheBufferAndTerminatedWhenRoomRemains) {
    for (bool multibyte : {false, true}) {
        const LegacyCollation c = make_test_collation(multibyte, CASE_IGNORE);
        unsigned char out[8];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(c.str_toupper(out, 3, u8("abcde"), 5), 3u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ABC#");
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(c.str_toupper(out, 3, u8("ab"), 2), 2u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("AB\0#", 4));
        EXPECT_EQ(c.str_tolower(out, 0, u8("AB"), 2), 0u);
    }
    // In multibyte mode 'A' and 'C' are lowered while the pair 0x81 'B' is kept as it is. The
    // result is 4 bytes plus a NUL, since the 8-byte buffer has room.
    const LegacyCollation multi = make_test_collation(true, CASE_IGNORE);
    unsigned char out[8];
    EXPECT_EQ(multi.str_tolower(out, sizeof out,
                                u8("A\x81"
                                   "BC"),
                                4),
              4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), std::string("a\x81"
                                                                        "Bc\0",
                                                                        5));
}

// 0x81 is the 256th byte and its trail 'A' the 257th, so the pair straddles the first 256-byte
// chunk. All 258 bytes are counted and the pair comes out intact.
TEST(LegacyCaseMapping, StreamMappingKeepsMultibyteCharactersWholeAcrossChunks) {
    const LegacyCollation multi = make_test_collation(true, CASE_IGNORE);
    // A two-byte character whose trail byte 'A' falls into the second 256-byte chunk.
    std::string input(255, 'a');
    input +=
        "\x81"
        "A"
        "B";
    TrickleIStream in(input, 1000);
    StringOStream out;
    EXPECT_EQ(multi.str_toupper(out, in), input.size());
    EXPECT_EQ(out.text, std::string(255, 'A') +
                            "\x81"
                            "A"
                            "B");

    // With a window of 2 the pair 0x81 'Y' is split across windows, yet 'Y' is still treated as a
    // trail byte and not lowered.
    TinyWindowIStream windowed("x\x81Yz", 2);
    StringOStream lower;
    EXPECT_EQ(multi.str_tolower(lower, windowed.stream()), 4u);
    EXPECT_EQ(lower.text, "x\x81Yz");

    // In single-byte mode 0x81 is alone, so 'Y' after it is lowered.
    const LegacyCollation single = make_test_collation(false, CASE_IGNORE);
    TrickleIStream single_in("x\x81Yz", 3);
    StringOStream single_out;
    EXPECT_EQ(single.str_tolower(single_out, single_in), 4u);
    EXPECT_EQ(single_out.text, "x\x81yz");
}

// The 4-byte block accepts 4 of the 6 mapped bytes, and the answer is that 4, not 6.
TEST(LegacyCaseMapping, StreamMappingCountsWhatTheOutputAccepted) {
    const LegacyCollation c = make_test_collation(false, CASE_IGNORE);
    UTBufIStream in("abcdef", 6);
    unsigned char block[4];
    UTBufOStream out(block, sizeof block);
    EXPECT_EQ(c.str_toupper(out, in), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "ABCD");
    EXPECT_EQ(in.eof, 1u);  // the input is read to its end all the same
}

}  // namespace
