// The parts every collation shares: stepping through characters by the class
// table, reading one character from a stream, and its case mapping.
#include <gtest/gtest.h>

#include "collate/collation_fixture.h"
#include "collate/test_streams.h"
#include "collate/utcollation.h"

namespace {

// In the SJIS table 0x82 leads a two-byte character, so the three bytes hold 'a' plus one two-byte
// character. A length of 2 keeps 'a' and a lead byte without its trail, and that lone lead byte
// still counts as a character. A length of 0 counts nothing.
TEST(CollationCharacters, NumCharactersCountsShiftJisCharactersAndACutLastOne) {
    const LegacyCollation sjis = make_table_collation("SJIS", CASE_IGNORE);
    const unsigned char text[] = {'a', 0x82, 0xA0};
    EXPECT_EQ(sjis.num_characters(text, 3), 2u);
    EXPECT_EQ(sjis.num_characters(text, 2), 2u);
    EXPECT_EQ(sjis.num_characters(text, 0), 0u);
}

// prev_character(start, pos) steps back from pos to the first byte of the character before it. A
// pos that is not after start comes back unchanged, as the first and third checks show. From the
// end of a three-byte UTF-8 character it lands on its first byte.
TEST(CollationCharacters, PrevCharacterWalksBackOneWholeCharacter) {
    const LegacyCollation utf8 = make_table_collation("UTF8BIN", CASE_IGNORE);
    const unsigned char one[] = {0xE3, 0x81, 0x82};
    EXPECT_EQ(utf8.prev_character(one, one), one);
    EXPECT_EQ(utf8.prev_character(one, one + 3), one);
    EXPECT_EQ(utf8.prev_character(one + 2, one), one);

    // Layout: 'a' at 0, a three-byte character at 1-3, 'b' at 4. Stepping back from 1, 4 and 5
    // gives 0, 1 and 4.
    const unsigned char mixed[] = {'a', 0xE3, 0x81, 0x82, 'b'};
    EXPECT_EQ(utf8.prev_character(mixed, mixed + 1), mixed);
    EXPECT_EQ(utf8.prev_character(mixed, mixed + 4), mixed + 1);
    EXPECT_EQ(utf8.prev_character(mixed, mixed + 5), mixed + 4);
    // A position inside a character gives the start of that character.
    EXPECT_EQ(utf8.prev_character(mixed, mixed + 3), mixed + 1);
}

// copy_character(out, out_size, text, end) copies the first character's bytes and returns the
// count. The count is limited both by out_size and by what lies before end. A two-byte buffer gets
// only 0xE3 0x81, and out[2] is left as it was.
TEST(CollationCharacters, CopyCharacterIsCutByTheBufferAndByTheText) {
    const LegacyCollation utf8 = make_table_collation("UTF8BIN", CASE_IGNORE);
    const unsigned char text[] = {0xE3, 0x81, 0x82, 'x'};
    unsigned char out[4] = {0, 0, 0, 0};
    EXPECT_EQ(utf8.copy_character(out, 2, text, text + 4), 2u);
    EXPECT_EQ(out[0], 0xE3);
    EXPECT_EQ(out[1], 0x81);
    EXPECT_EQ(out[2], 0);
    // With room to spare, only the three bytes of the character are copied; the 'x' that follows
    // stays out.
    EXPECT_EQ(utf8.copy_character(out, 4, text, text + 4), 3u);
    // The character runs past the end of the text: only what is there is copied.
    EXPECT_EQ(utf8.copy_character(out, 4, text, text + 2), 2u);
    // An empty text copies nothing and returns 0.
    EXPECT_EQ(utf8.copy_character(out, 4, text + 4, text + 4), 0u);
}

// Binds holder to the double-byte test row; do_set_collation answers 1 when it accepts the row.
// The character readers below take holder's tables to learn how many trail bytes a lead byte
// announces.
class MbcsCharacterTest : public ::testing::Test {
protected:
    MbcsCharacterTest() : holder(nullptr) {
        const TestCollationRows& rows = test_rows();
        EXPECT_EQ(holder.do_set_collation(1, nullptr, &rows.double_byte_row, &rows.double_byte, nullptr,
                                          UTCollationTailoring(), 0),
                  1u);
    }
    UTCollation holder;
};

// 0x81 is a lead byte in the test tables, so the first read takes it and 'x' as one character.
// Every field starts at 9 to show that each read overwrites all of them, including the unused byte
// slots, which become 0.
TEST_F(MbcsCharacterTest, DoGetMbcsReadsTheTrailBytesTheClassTableAnnouncesThenClearsAtTheEnd) {
    UTBufIStream in("\x81xa", 3);
    an_mbcs_character ch{&holder, {9, 9, 9, 9}, 9, 9, 9};
    in.do_get_mbcs(ch);
    EXPECT_EQ(ch.length, 2);
    EXPECT_EQ(ch.bytes[0], 0x81);
    EXPECT_EQ(ch.bytes[1], 'x');
    EXPECT_EQ(ch.bytes[2], 0);
    EXPECT_EQ(ch.bytes[3], 0);
    EXPECT_EQ(ch.reader_state, 3);
    EXPECT_EQ(ch.reader_trail_bytes, 1);

    // 'a' stands alone, so the read gives length 1 and no trail bytes.
    in.do_get_mbcs(ch);
    EXPECT_EQ(ch.length, 1);
    EXPECT_EQ(ch.bytes[0], 'a');
    EXPECT_EQ(ch.reader_trail_bytes, 0);

    // Reading at the end of the stream resets length, state, trail count and all four bytes to
    // zero.
    in.do_get_mbcs(ch);
    EXPECT_EQ(ch.length, 0);
    EXPECT_EQ(ch.reader_state, 0);
    EXPECT_EQ(ch.reader_trail_bytes, 0);
    for (uint8_t b : ch.bytes) {
        EXPECT_EQ(b, 0);
    }
}

// The stream ends right after the lead byte. The character keeps length 1, and state 3 and one
// announced trail byte are recorded.
TEST_F(MbcsCharacterTest, DoGetMbcsStopsAtTheEndInsideACharacterAndReadsBytesAloneWithoutACollation) {
    TrickleIStream cut("\x81", 1);
    an_mbcs_character ch{&holder, {}, 0, 0, 0};
    cut.do_get_mbcs(ch);
    EXPECT_EQ(ch.length, 1);
    EXPECT_EQ(ch.reader_state, 3);
    EXPECT_EQ(ch.reader_trail_bytes, 1);

    // Without a collation, every byte is a character of its own. So 0x81 comes back alone with
    // state 0, and 'x' is still in the stream.
    TrickleIStream plain("\x81x", 1);
    an_mbcs_character byte{nullptr, {}, 0, 0, 0};
    plain.do_get_mbcs(byte);
    EXPECT_EQ(byte.length, 1);
    EXPECT_EQ(byte.bytes[0], 0x81);
    EXPECT_EQ(byte.reader_state, 0);
    EXPECT_EQ(plain.left(), 1u);
}

// A one-byte character is mapped through the holder's case tables, and tolower resets reader_state
// from 3 to 0.
TEST_F(MbcsCharacterTest, CaseMappingMapsOneByteCharactersAndKeepsMultibyteOnes) {
    an_mbcs_character ch{&holder, {'A', 0, 0, 0}, 1, 3, 0};
    ch.tolower();
    EXPECT_EQ(ch.bytes[0], 'a');
    EXPECT_EQ(ch.length, 1);
    EXPECT_EQ(ch.reader_state, 0);
    ch.toupper();
    EXPECT_EQ(ch.bytes[0], 'A');

    // A two-byte character keeps its bytes under toupper, even a trail byte that is a letter,
    // while its trail count drops to 0.
    an_mbcs_character wide{&holder, {0x82, 'q', 0, 0}, 2, 3, 1};
    wide.toupper();
    EXPECT_EQ(wide.length, 2);
    EXPECT_EQ(wide.bytes[0], 0x82);
    EXPECT_EQ(wide.bytes[1], 'q');
    EXPECT_EQ(wide.reader_trail_bytes, 0);

    an_mbcs_character empty{&holder, {}, 0, 0, 0};
    empty.toupper();
    EXPECT_EQ(empty.length, 0);

    // With no collation there are no case tables, so 'A' and the state of 3 are both left alone.
    an_mbcs_character unsized{nullptr, {'A', 0, 0, 0}, 1, 3, 0};
    unsized.tolower();
    EXPECT_EQ(unsized.bytes[0], 'A');
    EXPECT_EQ(unsized.reader_state, 3);
}

}  // namespace
