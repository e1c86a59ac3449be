// UTF-8 into and out of native UTF-16.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_utf8.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"
#include "utf8_converters.h"

namespace {

using bytes = std::vector<unsigned char>;

}  // namespace

// MIXED_UTF8 and MIXED_UTF16 hold the same text, so this test and the reverse one below check each
// other.
TEST(Utf8ToUtf16Converter, DecodesEveryLengthOfSequence) {
    a_conversion_outcome outcome = convert(make_utf8_to_utf16, MIXED_UTF8);
    EXPECT_EQ(outcome.output, MIXED_UTF16);
    EXPECT_EQ(outcome.result, CONV_OK);
    EXPECT_EQ(outcome.status, 0u);
}

// Malformed input never sets a status bit. In the unchecked trail case, C3 41 gives (0x03 << 6) |
// (0x41 & 0x3F) = 0xC1, and an overlong E0 80 AF still yields U+002F.
TEST(Utf8ToUtf16Converter, DecodesLaxlyWithoutReportingMalformedSequences) {
    const struct {
        const char* what;
        bytes input;
        bytes output;
    } cases[] = {
        {"stray trail byte", {0x80}, {0x80, 0x00}},
        {"bytes above F4", {0xF5, 0xFF}, {0xF5, 0x00, 0xFF, 0x00}},
        {"lead C0 and C1 have no trail", {0xC0, 0x80, 0xC1}, {0x00, 0x00, 0x80, 0x00, 0x01, 0x00}},
        {"trail bytes unchecked", {0xC3, 0x41}, {0xC1, 0x00}},
        {"overlong form", {0xE0, 0x80, 0xAF}, {0x2F, 0x00}},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, {0x00, 0xD8}},
    };
    for (const auto& c : cases) {
        a_conversion_outcome outcome = convert(make_utf8_to_utf16, c.input);
        EXPECT_EQ(outcome.output, c.output) << c.what;
        EXPECT_EQ(outcome.status, 0u) << c.what;
    }
}

// The cut sequence E2 82 is consumed and held without output because the first piece is not the
// last. The final piece's AC completes it as U+20AC, with no truncation status.
TEST(Utf8ToUtf16Converter, KeepsACutSequenceUntilTheNextPiece) {
    auto converter = make_utf8_to_utf16();
    PivotBuffer pivot;
    a_single_call first = convert_call(*converter, pivot, {0xE2, 0x82}, 16, 0);
    EXPECT_EQ(first.result, CONV_OK);
    EXPECT_EQ(first.consumed, 2u);
    EXPECT_TRUE(first.output.empty());
    a_single_call second = convert_call(*converter, pivot, {0xAC}, 16, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, bytes({0xAC, 0x20}));
    EXPECT_EQ(converter->status, 0u);
}

// At the real end of input the held E2 82 turns into U+FFFD (FD FF) and sets the truncated bit.
// Under the truncated option, only the letter is written and the result is CONV_TRUNCATED_CHAR.
TEST(Utf8ToUtf16Converter, ReplacesASequenceCutAtTheEndOrStopsOnItUnderTheOption) {
    a_conversion_outcome replaced = convert(make_utf8_to_utf16, {0x41, 0xE2, 0x82});
    EXPECT_EQ(replaced.output, bytes({0x41, 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(replaced.status, CONV_FLAG_TRUNCATED);
    EXPECT_EQ(replaced.result, CONV_OK);

    a_conversion_outcome stopped = convert(make_utf8_to_utf16, {0x41, 0xE2, 0x82}, CONV_FLAG_TRUNCATED);
    EXPECT_EQ(stopped.output, bytes({0x41, 0x00}));
    EXPECT_EQ(stopped.result, CONV_TRUNCATED_CHAR);
}

// F4 90 80 80 decodes to U+110000, one past the last code point. It is replaced by U+FFFD with the
// illegal bit set.
TEST(Utf8ToUtf16Converter, ReportsCodePointsAboveU10FFFFAsIllegal) {
    a_conversion_outcome replaced = convert(make_utf8_to_utf16, {0xF4, 0x90, 0x80, 0x80, 0x41});
    EXPECT_EQ(replaced.output, bytes({0xFD, 0xFF, 0x41, 0x00}));
    EXPECT_EQ(replaced.status, CONV_FLAG_ILLEGAL);
    EXPECT_EQ(replaced.result, CONV_OK);

    // Under the illegal option, the call stops with CONV_ILLEGAL_CHAR. The 5 bytes consumed are
    // the letter plus the whole illegal sequence, so the trailing 0x42 is left unread.
    auto converter = make_utf8_to_utf16();
    converter->options = CONV_FLAG_ILLEGAL;
    PivotBuffer pivot;
    a_single_call stopped = convert_call(*converter, pivot, {0x41, 0xF4, 0x90, 0x80, 0x80, 0x42}, 16, 1);
    EXPECT_EQ(stopped.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(stopped.output, bytes({0x41, 0x00}));
    EXPECT_EQ(stopped.consumed, 5u);  // the illegal sequence is consumed
}

// U+1F600 needs the pair D83D DE00, but only 2 bytes of output are offered. All 4 input bytes are
// consumed, the high unit is written with CONV_BUFFER_OVERRUN, and the low unit comes from the
// next call, which has empty input.
TEST(Utf8ToUtf16Converter, DeliversASurrogatePairThroughTwoBytesOfOutput) {
    auto converter = make_utf8_to_utf16();
    PivotBuffer pivot;
    a_single_call first = convert_call(*converter, pivot, {0xF0, 0x9F, 0x98, 0x80}, 2, 1);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(first.consumed, 4u);
    EXPECT_EQ(first.output, bytes({0x3D, 0xD8}));
    a_single_call second = convert_call(*converter, pivot, {}, 2, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, bytes({0x00, 0xDE}));
}

// Every third byte (k % 3 == 0) is a stray trail byte 0x80 + k % 64 that decodes to itself, and
// the rest are printable ASCII. Every 41st step adds é, so ASCII runs are broken at uneven places;
// for example k = 0 gives 80 C3 A9.
TEST(Utf8ToUtf16Converter, DecodesLongAsciiRunsAndTheBytesAroundThem) {
    bytes input;
    bytes expected;
    for (int k = 0; k < 300; ++k) {
        unsigned char byte = static_cast<unsigned char>(k % 3 == 0 ? 0x80 + k % 64 : 0x20 + k % 90);
        input.push_back(byte);
        expected.push_back(byte);
        expected.push_back(0x00);
        if (k % 41 == 0) {
            input.insert(input.end(), {0xC3, 0xA9});
            expected.insert(expected.end(), {0xE9, 0x00});
        }
    }
    EXPECT_EQ(convert(make_utf8_to_utf16, input).output, expected);
}

TEST(Utf8ToUtf16Converter, DecodesTheLastBytesOfALongTextWhateverTheBlocksLeaveAndNothingPastThem) {
    // 32 letters (two whole blocks), then a tail of 14 to 17 bytes: what the
    // block loop sees last. Each text is converted once alone in its
    // allocation and once followed by bytes that would change the result if
    // they were read as input.
    const struct {
        const char* what;
        bytes tail;
        bytes tail_utf16;
        // These bytes are placed after the input without being part of it. In the cut case, 0xAC
        // would complete E2 82 into a euro sign if it were read.
        bytes after;
        uint32_t status;
    } cases[] = {
        {"14 bytes, ending in a 2-byte character",
         joined(letters(12), {0xC3, 0xA9}),
         joined(letters_utf16(12), {0xE9, 0x00}),
         {'Z'},
         0},
        {"15 bytes, ending in a 3-byte character",
         joined(letters(12), {0xE2, 0x82, 0xAC}),
         joined(letters_utf16(12), {0xAC, 0x20}),
         {'Z'},
         0},
        {"16 bytes, ending in a 2-byte character",
         joined(letters(14), {0xC3, 0xA9}),
         joined(letters_utf16(14), {0xE9, 0x00}),
         {'Z'},
         0},
        {"17 bytes, ending in a 3-byte character",
         joined(letters(14), {0xE2, 0x82, 0xAC}),
         joined(letters_utf16(14), {0xAC, 0x20}),
         {'Z'},
         0},
        {"14 ASCII bytes", letters(14), letters_utf16(14), {'Z', 'Z'}, 0},
        {"15 ASCII bytes", letters(15), letters_utf16(15), {'Z'}, 0},
        {"17 ASCII bytes", letters(17), letters_utf16(17), {'Z'}, 0},
        // The last trail byte lies past the end: the sequence is cut.
        {"15 bytes, ending in a cut 3-byte sequence",
         joined(letters(13), {0xE2, 0x82}),
         joined(letters_utf16(13), {0xFD, 0xFF}),
         {0xAC},
         CONV_FLAG_TRUNCATED},
    };
    for (const auto& c : cases) {
        // The 32 leading letters make the tail fall after two whole blocks, and each case runs
        // once with no bytes after it and once with its after bytes.
        const bytes input = joined(letters(32), c.tail);
        const bytes expected = joined(letters_utf16(32), c.tail_utf16);
        for (const bytes& after : {bytes{}, c.after}) {
            const a_conversion_outcome outcome = convert_in_one_call_before({c.what, make_utf8_to_utf16, input}, after);
            EXPECT_EQ(outcome.output, expected) << c.what << ", " << after.size() << " bytes after";
            EXPECT_EQ(outcome.status, c.status) << c.what << ", " << after.size() << " bytes after";
            EXPECT_EQ(outcome.result, CONV_OK) << c.what << ", " << after.size() << " bytes after";
        }
    }
}

TEST(Utf16ToUtf8Converter, EncodesTheLastUnitsOfALongTextWhateverTheBlocksLeaveAndNothingPastThem) {
    // 16 letters (two whole blocks of 8 units), then a tail of 7 to 9 units:
    // what the block loop sees last. Each text is converted once alone in its
    // allocation and once followed by a unit that would show in the output if
    // it were read as input.
    const bytes after = {'Z', 0x00};
    const struct {
        const char* what;
        bytes tail;
        bytes tail_utf8;
    } cases[] = {
        {"7 units, ending in a 2-byte character", joined(letters_utf16(6), {0xE9, 0x00}),
         joined(letters(6), {0xC3, 0xA9})},
        {"7 units, ending in a 3-byte character", joined(letters_utf16(6), {0xAC, 0x20}),
         joined(letters(6), {0xE2, 0x82, 0xAC})},
        {"8 units, ending in a 3-byte character", joined(letters_utf16(7), {0xAC, 0x20}),
         joined(letters(7), {0xE2, 0x82, 0xAC})},
        {"9 units, ending in a 2-byte character", joined(letters_utf16(8), {0xE9, 0x00}),
         joined(letters(8), {0xC3, 0xA9})},
        {"7 ASCII units", letters_utf16(7), letters(7)},
        {"9 ASCII units", letters_utf16(9), letters(9)},
    };
    for (const auto& c : cases) {
        // The 16 letters fill two 8-unit blocks, so the tail is what the block loop handles last.
        const bytes input = joined(letters_utf16(16), c.tail);
        const bytes expected = joined(letters(16), c.tail_utf8);
        for (const bytes& bytes_after : {bytes{}, after}) {
            const a_conversion_outcome outcome =
                convert_in_one_call_before({c.what, make_utf16_to_utf8, input}, bytes_after);
            EXPECT_EQ(outcome.output, expected) << c.what << ", " << bytes_after.size() << " bytes after";
            EXPECT_EQ(outcome.status, 0u) << c.what << ", " << bytes_after.size() << " bytes after";
            EXPECT_EQ(outcome.result, CONV_OK) << c.what << ", " << bytes_after.size() << " bytes after";
        }
    }
}

// This is the reverse of the decoding test above, on the same pair of texts.
TEST(Utf16ToUtf8Converter, EncodesEveryLengthOfCharacter) {
    a_conversion_outcome outcome = convert(make_utf16_to_utf8, MIXED_UTF16);
    EXPECT_EQ(outcome.output, MIXED_UTF8);
    EXPECT_EQ(outcome.result, CONV_OK);
    EXPECT_EQ(outcome.status, 0u);
}

// A high surrogate that ends a non-final piece is consumed and held with no output. It then joins
// the next piece's low unit into the 4-byte form of U+1F600.
TEST(Utf16ToUtf8Converter, JoinsASurrogatePairSplitAcrossPieces) {
    auto converter = make_utf16_to_utf8();
    PivotBuffer pivot;
    a_single_call first = convert_call(*converter, pivot, {0x3D, 0xD8}, 16, 0);
    EXPECT_EQ(first.result, CONV_OK);
    EXPECT_EQ(first.consumed, 2u);
    EXPECT_TRUE(first.output.empty());
    a_single_call second = convert_call(*converter, pivot, {0x00, 0xDE}, 16, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, bytes({0xF0, 0x9F, 0x98, 0x80}));
}

// Each lone surrogate becomes EF BF BD, which is U+FFFD in UTF-8.
TEST(Utf16ToUtf8Converter, ReplacesLoneSurrogatesOrStopsBeforeThemUnderTheOption) {
    const struct {
        const char* what;
        bytes input;
        bytes output;
    } cases[] = {
        {"high surrogate before a letter", {0x3D, 0xD8, 0x41, 0x00}, {0xEF, 0xBF, 0xBD, 0x41}},
        {"lone low surrogate", {0x41, 0x00, 0x00, 0xDC}, {0x41, 0xEF, 0xBF, 0xBD}},
        {"high surrogate at the end", {0x41, 0x00, 0x3D, 0xD8}, {0x41, 0xEF, 0xBF, 0xBD}},
    };
    for (const auto& c : cases) {
        a_conversion_outcome outcome = convert(make_utf16_to_utf8, c.input);
        EXPECT_EQ(outcome.output, c.output) << c.what;
        EXPECT_NE(outcome.status, 0u) << c.what;
        EXPECT_EQ(outcome.result, CONV_OK) << c.what;
    }
    // A high surrogate followed by a non-surrogate counts as illegal, while one at the very end of
    // the input counts as truncated.
    EXPECT_EQ(convert(make_utf16_to_utf8, {0x3D, 0xD8, 0x41, 0x00}).status, CONV_FLAG_ILLEGAL);
    EXPECT_EQ(convert(make_utf16_to_utf8, {0x41, 0x00, 0x3D, 0xD8}).status, CONV_FLAG_TRUNCATED);

    // Unlike the UTF-8 decoder, which consumes an illegal sequence, this converter stops before
    // the bad high surrogate: only the 2 bytes of B are consumed.
    auto converter = make_utf16_to_utf8();
    converter->options = CONV_FLAG_ILLEGAL;
    PivotBuffer pivot;
    a_single_call stopped = convert_call(*converter, pivot, {0x42, 0x00, 0x3D, 0xD8, 0x41, 0x00}, 16, 1);
    EXPECT_EQ(stopped.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(stopped.output, bytes({0x42}));
    EXPECT_EQ(stopped.consumed, 2u);
}

// The cases cover lax decoding, cut and illegal input in both stopping modes, and UTF-16 input of
// odd length ending in a lone 0x41.
TEST(Utf8Converters, GiveTheSameBytesHoweverTheInputIsCut) {
    const a_chunking_case cases[] = {
        {"into UTF-16", make_utf8_to_utf16, MIXED_UTF8},
        {"into UTF-16, malformed and cut", make_utf8_to_utf16, {0x80, 0xC0, 0xF4, 0x90, 0x80, 0x80, 0x41, 0xF0, 0x9F}},
        {"into UTF-16, stopping", make_utf8_to_utf16, {0x41, 0xF4, 0x90, 0x80, 0x80, 0x42}, CONV_FLAG_ILLEGAL},
        {"into UTF-16, stopping at the cut", make_utf8_to_utf16, {0x41, 0xC3, 0xA9, 0xE2, 0x82}, CONV_FLAG_TRUNCATED},
        {"out of UTF-16", make_utf16_to_utf8, MIXED_UTF16},
        {"out of UTF-16, lone surrogates", make_utf16_to_utf8, {0x00, 0xDC, 0x3D, 0xD8, 0x41, 0x00, 0x3D, 0xD8}},
        {"out of UTF-16, stopping", make_utf16_to_utf8, {0x41, 0x00, 0x3D, 0xD8, 0x42, 0x00}, CONV_FLAG_ILLEGAL},
        {"out of UTF-16, odd length", make_utf16_to_utf8, {0xE9, 0x00, 0xAC, 0x20, 0x41}},
    };
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

// Only a UTF-16LE target with a UTF-8 source, or the reverse, is valid. A UTF-16BE row, CESU-8 or
// a null row leaves valid at 0.
TEST(Utf8Converters, AreValidOnlyBetweenUtf8AndNativeUtf16) {
    UTLocale& locale = locale_without_icu();
    EXPECT_EQ(UTF8ToUTF16CharsetConverter(&locale, row("UTF-16LE"), row("UTF-8")).valid, 1u);
    EXPECT_EQ(UTF8ToUTF16CharsetConverter(&locale, row("UTF-16BE"), row("UTF-8")).valid, 0u);
    EXPECT_EQ(UTF8ToUTF16CharsetConverter(&locale, row("UTF-16LE"), row("CESU-8")).valid, 0u);
    EXPECT_EQ(UTF8ToUTF16CharsetConverter(&locale, nullptr, row("UTF-8")).valid, 0u);
    EXPECT_EQ(UTF16ToUTF8CharsetConverter(&locale, row("UTF-8"), row("UTF-16LE")).valid, 1u);
    EXPECT_EQ(UTF16ToUTF8CharsetConverter(&locale, row("UTF-8"), row("UTF-16BE")).valid, 0u);
    // This converter reports 1 from support_reporting, where the swapper reports 0.
    EXPECT_EQ(UTF16ToUTF8CharsetConverter(&locale, row("UTF-8"), row("UTF-16LE")).support_reporting(), 1u);
    UTF8ToUTF16CharsetConverter converter(&locale, row("UTF-16LE"), row("UTF-8"));
    // The converter keeps the locale's own UTF-8 row, and close() clears valid.
    EXPECT_EQ(converter.utf8_row, locale.utf8_charset);
    converter.close();
    EXPECT_EQ(converter.valid, 0u);
}
