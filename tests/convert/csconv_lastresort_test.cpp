// The last-resort converters: ASCII passes, everything else is replaced.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_lastresort.h"
#include "support/builtin_locale.h"

namespace {

using bytes = std::vector<unsigned char>;

std::unique_ptr<CharsetConverterBase> make_from_shift_jis() {
    // Shift_JIS goes into UTF-16LE with no locale given.
    return std::make_unique<ToUTF16LastResortCharsetConverter>(nullptr, row("UTF-16LE"), row("Shift_JIS"));
}

std::unique_ptr<CharsetConverterBase> make_to_ascii() {
    return std::make_unique<FromUTF16LastResortCharsetConverter>(nullptr, row("US-ASCII"), row("UTF-16LE"));
}

std::unique_ptr<CharsetConverterBase> make_to_utf8() {
    // With a UTF-8 target, the substitution written is EF BF BD, as the test below shows.
    return std::make_unique<FromUTF16LastResortCharsetConverter>(nullptr, row("UTF-8"), row("UTF-16LE"));
}

// "Aé€😀B" in native UTF-16.
const bytes LAST_RESORT_INPUT_UTF16 = {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0x42, 0x00};

}  // namespace

TEST(LastResortToUtf16, ReplacesEveryNonAsciiCharacterAsAWhole) {
    // Shift_JIS 82 A0 is one two-byte character (HIRAGANA LETTER A).
    a_conversion_outcome outcome = convert_in_one_call({"", make_from_shift_jis, {0x41, 0x82, 0xA0, 0x42}});
    // 0x41 and 0x42 widen to 41 00 and 42 00. The two-byte character 82 A0 becomes a single FFFD,
    // not two.
    EXPECT_EQ(outcome.output, bytes({0x41, 0x00, 0xFD, 0xFF, 0x42, 0x00}));
    // Replacing a character sets CONV_FLAG_UNMAPPABLE in the status, yet the call still returns
    // CONV_OK.
    EXPECT_EQ(outcome.status, CONV_FLAG_UNMAPPABLE);
    EXPECT_EQ(outcome.result, CONV_OK);
}

TEST(LastResortToUtf16, StopsJustAfterTheLeadByteUnderTheOption) {
    auto converter = make_from_shift_jis();
    // With this flag set as an option, an unmappable character stops the call instead of being
    // replaced.
    converter->options = CONV_FLAG_UNMAPPABLE;
    PivotBuffer pivot;
    a_single_call call = convert_call(*converter, pivot, {0x41, 0x82, 0xA0, 0x42}, 16, 1);
    EXPECT_EQ(call.result, CONV_UNMAPPABLE_CHAR);
    EXPECT_EQ(call.output, bytes({0x41, 0x00}));
    // Consumed is 2: 'A' plus the lead byte 82. A0 and 'B' are left unconsumed.
    EXPECT_EQ(call.consumed, 2u);
}

TEST(LastResortFromUtf16, WritesTheTargetsSubstitutionForEveryNonAsciiCharacter) {
    a_conversion_outcome ascii = convert_in_one_call({"", make_to_ascii, LAST_RESORT_INPUT_UTF16});
    // 'A' and 'B' pass through. é, € and the surrogate pair each become a single 0x1A, which gives
    // five bytes in all; the pair counts as one character.
    EXPECT_EQ(ascii.output, bytes({0x41, 0x1A, 0x1A, 0x1A, 0x42}));
    EXPECT_EQ(ascii.status, CONV_FLAG_UNMAPPABLE);
    EXPECT_EQ(ascii.result, CONV_OK);

    a_conversion_outcome utf8 = convert_in_one_call({"", make_to_utf8, {0xE9, 0x00, 0x41, 0x00}});
    // é becomes EF BF BD, the UTF-8 form of U+FFFD, and 'A' passes through.
    EXPECT_EQ(utf8.output, bytes({0xEF, 0xBF, 0xBD, 0x41}));
}

TEST(LastResortFromUtf16, ReportsAHighSurrogateWithoutItsPartnerAsIllegal) {
    // D83D followed by 'A' is a high surrogate without its low partner.
    a_conversion_outcome replaced = convert_in_one_call({"", make_to_ascii, {0x3D, 0xD8, 0x41, 0x00}});
    EXPECT_EQ(replaced.output, bytes({0x1A, 0x41}));
    // The lone surrogate raises both flags: it is illegal, and it is also replaced as non-ASCII.
    EXPECT_EQ(replaced.status, CONV_FLAG_ILLEGAL | CONV_FLAG_UNMAPPABLE);

    auto converter = make_to_ascii();
    converter->options = CONV_FLAG_ILLEGAL;
    PivotBuffer pivot;
    a_single_call stopped = convert_call(*converter, pivot, {0x42, 0x00, 0x3D, 0xD8, 0x41, 0x00}, 16, 1);
    EXPECT_EQ(stopped.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(stopped.output, bytes({0x42}));
    // Consumed is 2, which covers only B's unit. The illegal stop leaves the lone surrogate
    // unconsumed.
    EXPECT_EQ(stopped.consumed, 2u);
}

TEST(LastResortFromUtf16, StopsAfterTheCharacterUnderTheOption) {
    auto converter = make_to_ascii();
    converter->options = CONV_FLAG_UNMAPPABLE;
    PivotBuffer pivot;
    a_single_call stopped = convert_call(*converter, pivot, {0x42, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00}, 16, 1);
    EXPECT_EQ(stopped.result, CONV_UNMAPPABLE_CHAR);
    EXPECT_EQ(stopped.output, bytes({0x42}));
    // Consumed is 6: B's unit plus both units of the pair. The unmappable stop comes after the
    // whole character, unlike the illegal stop above.
    EXPECT_EQ(stopped.consumed, 6u);
}

TEST(LastResortConverters, GiveTheSameBytesHoweverTheInputIsCut) {
    // The "cut at the end" case ends on the lone lead byte 82. The "lone surrogates" case has a
    // reversed DC00/D83D and a trailing high surrogate.
    const a_chunking_case cases[] = {
        {"into UTF-16", make_from_shift_jis, {0x41, 0x82, 0xA0, 0x42, 0x88, 0x9F, 0xB1}},
        {"into UTF-16, cut at the end", make_from_shift_jis, {0x41, 0x82}},
        {"into UTF-16, stopping", make_from_shift_jis, {0x41, 0x82, 0xA0, 0x42}, CONV_FLAG_UNMAPPABLE},
        {"out of UTF-16 into ASCII", make_to_ascii, LAST_RESORT_INPUT_UTF16},
        {"out of UTF-16 into UTF-8", make_to_utf8, LAST_RESORT_INPUT_UTF16},
        {"out of UTF-16, lone surrogates", make_to_ascii, {0x00, 0xDC, 0x3D, 0xD8, 0x41, 0x00, 0x3D, 0xD8}},
        {"out of UTF-16, stopping", make_to_utf8, LAST_RESORT_INPUT_UTF16, CONV_FLAG_UNMAPPABLE},
    };
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

TEST(LastResortConverters, AreNeverValidButReportBadCharacters) {
    auto to_utf16 = make_from_shift_jis();
    auto from_utf16 = make_to_ascii();
    // valid is 0 for both converters, even though they convert as shown above.
    EXPECT_EQ(to_utf16->valid, 0u);
    EXPECT_EQ(from_utf16->valid, 0u);
    // Both converters report bad characters, through the status flags and the stop options.
    EXPECT_EQ(to_utf16->support_reporting(), 1u);
    EXPECT_EQ(from_utf16->support_reporting(), 1u);
}
