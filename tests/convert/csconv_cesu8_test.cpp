// CESU-8 into and out of native UTF-16.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_cesu8.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"

namespace {

using bytes = std::vector<unsigned char>;

std::unique_ptr<CharsetConverterBase> make_cesu8_to_utf16() {
    // The target is UTF-16LE and the source is CESU-8, built on the locale without ICU. The
    // validity test below shows that this is the only pairing accepted in this direction.
    return std::make_unique<CESU8ToUTF16CharsetConverter>(&locale_without_icu(), row("UTF-16LE"), row("CESU-8"));
}

std::unique_ptr<CharsetConverterBase> make_utf16_to_cesu8() {
    return std::make_unique<UTF16ToCESU8CharsetConverter>(&locale_without_icu(), row("CESU-8"), row("UTF-16LE"));
}

}  // namespace

TEST(Cesu8Converters, ConvertEachSurrogateAsASequenceOfItsOwn) {
    // convert gives the output, result and status for the whole input. MIXED_CESU8 and MIXED_UTF16
    // must be each other's image in both directions.
    a_conversion_outcome into = convert(make_cesu8_to_utf16, MIXED_CESU8);
    EXPECT_EQ(into.output, MIXED_UTF16);
    EXPECT_EQ(into.result, CONV_OK);
    a_conversion_outcome out_of = convert(make_utf16_to_cesu8, MIXED_UTF16);
    EXPECT_EQ(out_of.output, MIXED_CESU8);
    EXPECT_EQ(out_of.result, CONV_OK);
}

TEST(Cesu8Converters, ReportNothingWhateverTheInput) {
    // Each ill-formed byte is widened on its own: F0, 9F, 80 and FF become U+00F0, U+009F, U+0080
    // and U+00FF. C0 80 decodes to U+0000, and the cut E2 82 at the end becomes FFFD.
    a_conversion_outcome into = convert(make_cesu8_to_utf16, {0xF0, 0x9F, 0x80, 0xFF, 0xC0, 0x80, 0xE2, 0x82});
    EXPECT_EQ(into.output, bytes({0xF0, 0x00, 0x9F, 0x00, 0x80, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(into.status, CONV_FLAG_TRUNCATED);  // only the cut sequence at the end
    // The UTF-16LE units are DC00 then D83D, a reversed pair, followed by 'A'. Each lone surrogate
    // is written as its own 3-byte form, ED B0 80 and ED A0 BD, and no flag is raised.
    a_conversion_outcome out_of = convert(make_utf16_to_cesu8, {0x00, 0xDC, 0x3D, 0xD8, 0x41, 0x00});
    EXPECT_EQ(out_of.output, bytes({0xED, 0xB0, 0x80, 0xED, 0xA0, 0xBD, 0x41}));
    EXPECT_EQ(out_of.status, 0u);
}

TEST(Cesu8Converters, GiveTheSameBytesHoweverTheInputIsCut) {
    // The third case repeats the second with CONV_FLAG_TRUNCATED added. The last case has an odd
    // byte count, which leaves half a unit at the end.
    const a_chunking_case cases[] = {
        {"into UTF-16", make_cesu8_to_utf16, MIXED_CESU8},
        {"into UTF-16, cut at the end", make_cesu8_to_utf16, {0x41, 0xED, 0xA0}},
        {"into UTF-16, stopping at the cut", make_cesu8_to_utf16, {0x41, 0xED, 0xA0}, CONV_FLAG_TRUNCATED},
        {"out of UTF-16", make_utf16_to_cesu8, MIXED_UTF16},
        {"out of UTF-16, odd length", make_utf16_to_cesu8, {0xAC, 0x20, 0x3D}},
    };
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

TEST(Cesu8Converters, AreValidOnlyBetweenCesu8AndNativeUtf16) {
    UTLocale& locale = locale_without_icu();
    EXPECT_EQ(CESU8ToUTF16CharsetConverter(&locale, row("UTF-16LE"), row("CESU-8")).valid, 1u);
    // A UTF-8 source is refused in the CESU-8-to-UTF-16 direction.
    EXPECT_EQ(CESU8ToUTF16CharsetConverter(&locale, row("UTF-16LE"), row("UTF-8")).valid, 0u);
    EXPECT_EQ(UTF16ToCESU8CharsetConverter(&locale, row("CESU-8"), row("UTF-16LE")).valid, 1u);
    // A UTF-16BE source is refused in the UTF-16-to-CESU-8 direction.
    EXPECT_EQ(UTF16ToCESU8CharsetConverter(&locale, row("CESU-8"), row("UTF-16BE")).valid, 0u);
    // The constructor records the locale's CESU-8 row in cesu8_row.
    EXPECT_EQ(CESU8ToUTF16CharsetConverter(&locale, row("UTF-16LE"), row("CESU-8")).cesu8_row, locale.cesu8_charset);
}
