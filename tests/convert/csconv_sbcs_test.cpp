// A single-byte character set into native UTF-16 through the set's map.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_sbcs.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

namespace {

using bytes = std::vector<unsigned char>;

std::unique_ptr<CharsetConverterBase> make_windows_1252() {
    // windows-1252 goes into UTF-16LE, using the set's map from the locale without ICU.
    return std::make_unique<SBCSToUTF16MapCharsetConverter>(&locale_without_icu(), row("UTF-16LE"),
                                                            row("windows-1252"));
}

// windows-1252 41 80 8D A4 E9 FF; expected bytes: uconv -f ibm-5348_P100-1997 -t UTF-16LE.
const bytes WINDOWS_1252_TEXT = {0x41, 0x80, 0x8D, 0xA4, 0xE9, 0xFF};
// 80 maps to U+20AC, and 8D passes through as U+008D. The other bytes keep their Latin-1 values.
const bytes WINDOWS_1252_AS_UTF16 = {0x41, 0x00, 0xAC, 0x20, 0x8D, 0x00, 0xA4, 0x00, 0xE9, 0x00, 0xFF, 0x00};

}  // namespace

TEST(SbcsMapConverter, ConvertsEveryByteThroughTheSetsMap) {
    auto converter = make_windows_1252();
    ASSERT_EQ(converter->valid, 1u);
    PivotBuffer pivot;
    a_single_call call = convert_call(*converter, pivot, WINDOWS_1252_TEXT, 64, 1);
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(call.output, WINDOWS_1252_AS_UTF16);
    EXPECT_EQ(converter->status, 0u);
}

TEST(SbcsMapConverter, HoldsTheSecondByteOfAUnitCutByTheEndOfTheOutput) {
    auto converter = make_windows_1252();
    PivotBuffer pivot;
    // There is room for 3 bytes: A's unit plus AC, the first byte of €'s unit. Both input bytes
    // count as consumed while the second byte, 20, is held.
    a_single_call first = convert_call(*converter, pivot, {0x41, 0x80}, 3, 0, false, true);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(first.consumed, 2u);
    EXPECT_EQ(first.output, bytes({0x41, 0x00, 0xAC}));

    // Empty input with room delivers the held 20, completing U+20AC.
    a_single_call second = convert_call(*converter, pivot, {}, 3, 0);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, bytes({0x20}));
}

TEST(SbcsMapConverter, ResetDropsAHeldHalfUnit) {
    auto converter = make_windows_1252();
    PivotBuffer pivot;
    // One byte of room fits only AC of €'s unit, and 20 is held.
    EXPECT_EQ(convert_call(*converter, pivot, {0x80}, 1, 0).result, CONV_BUFFER_OVERRUN);
    // Reset drops the held 20, so the next output starts cleanly with A's unit.
    converter->Reset();
    a_single_call call = convert_call(*converter, pivot, {0x41}, 8, 1);
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(call.output, bytes({0x41, 0x00}));
}

TEST(SbcsMapConverter, GivesTheSameBytesHoweverTheInputIsCut) {
    // The cut runs must agree with each other, and the one-call run must match the expected
    // UTF-16.
    expect_chunking_invariant({"windows-1252", make_windows_1252, WINDOWS_1252_TEXT});
    EXPECT_EQ(convert_in_one_call({"windows-1252", make_windows_1252, WINDOWS_1252_TEXT}).output,
              WINDOWS_1252_AS_UTF16);
}

TEST(SbcsMapConverter, IsValidOnlyFromASingleByteSetIntoATwoByteSetWithAMap) {
    UTLocale& locale = locale_without_icu();
    EXPECT_EQ(SBCSToUTF16MapCharsetConverter(&locale, row("UTF-16LE"), row("ISO-8859-1")).valid, 1u);
    // A UTF-8 target is not a two-byte set, so the map is invalid.
    EXPECT_EQ(SBCSToUTF16MapCharsetConverter(&locale, row("UTF-8"), row("ISO-8859-1")).valid, 0u);
    // A Shift_JIS source is not single-byte, so the map is invalid.
    EXPECT_EQ(SBCSToUTF16MapCharsetConverter(&locale, row("UTF-16LE"), row("Shift_JIS")).valid, 0u);
    EXPECT_EQ(SBCSToUTF16MapCharsetConverter(&locale, row("UTF-16LE"), row("UTF-8")).valid, 0u);
    // With no locale there is no map, so valid is 0.
    EXPECT_EQ(SBCSToUTF16MapCharsetConverter(nullptr, row("UTF-16LE"), row("ISO-8859-1")).valid, 0u);
    // This converter never reports bad characters.
    EXPECT_EQ(SBCSToUTF16MapCharsetConverter(&locale, row("UTF-16LE"), row("ISO-8859-1")).support_reporting(), 0u);
}

TEST(SbcsMapConverter, AClosedMapRefusesInputInsteadOfClaimingProgress) {
    auto converter = make_windows_1252();
    // close clears valid.
    converter->close();
    EXPECT_EQ(converter->valid, 0u);
    PivotBuffer pivot;
    a_single_call call = convert_call(*converter, pivot, {0x41}, 4, 1);
    // The call is refused with CONV_FATAL and nothing is consumed.
    EXPECT_EQ(call.result, CONV_FATAL);
    EXPECT_EQ(call.consumed, 0u);
}
