// The byte map between two single-byte character sets.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_bytemap.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

namespace {

using bytes = std::vector<unsigned char>;

// Every byte maps to its complement: easy to read in expected bytes.
const std::array<unsigned char, 256> COMPLEMENT_TABLE = [] {
    std::array<unsigned char, 256> table{};
    // Byte k maps to 255 - k, so 0x41 becomes 0xBE and 0x80 becomes 0x7F, and every expected
    // output byte is simply 0xFF minus its input byte.
    for (unsigned k = 0; k < 256; ++k)
        table[k] = static_cast<unsigned char>(255 - k);
    return table;
}();

std::unique_ptr<CharsetConverterBase> make_complement_map() {
    // No locale is given, so the table passed here is the one the converter uses. The rows are
    // Latin-1 as the target and IBM850 as the source, and both are single-byte.
    return std::make_unique<BytemapCharsetConverter>(nullptr, row("ISO_8859-1:1987"), row("IBM850"),
                                                     COMPLEMENT_TABLE.data());
}

}  // namespace

TEST(BytemapConverter, ReplacesEveryByteThroughItsTableAndStopsWhereTheOutputEnds) {
    auto converter = make_complement_map();
    PivotBuffer pivot;
    // There are 5 input bytes, 3 bytes of output room and no flush. The converter maps 00 to FF,
    // 41 to BE and 80 to 7F, then stops with CONV_BUFFER_OVERRUN and leaves FF and 7F unconsumed.
    a_single_call first = convert_call(*converter, pivot, {0x00, 0x41, 0x80, 0xFF, 0x7F}, 3, 0);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(first.consumed, 3u);
    EXPECT_EQ(first.output, bytes({0xFF, 0xBE, 0x7F}));

    // The two bytes left over from the first call are passed again, and they map to 00 and 80.
    a_single_call rest = convert_call(*converter, pivot, {0xFF, 0x7F}, 9, 1, true, true);
    EXPECT_EQ(rest.result, CONV_OK);
    EXPECT_EQ(rest.output, bytes({0x00, 0x80}));
    // The status stays zero across both calls.
    EXPECT_EQ(converter->status, 0u);
}

TEST(BytemapConverter, GivesTheSameBytesHoweverTheInputIsCut) {
    bytes all_bytes;
    // k * 37 wraps modulo 256 when it is narrowed, so k = 7 gives 259, which becomes 0x03. The 40
    // bytes are therefore spread over the whole range.
    for (unsigned k = 0; k < 40; ++k)
        all_bytes.push_back(static_cast<unsigned char>(k * 37));
    // Fresh converters from make_complement_map get these 40 bytes under different cuts, and the
    // test expects the same output from every cut.
    expect_chunking_invariant({"complement table", make_complement_map, all_bytes});
}

TEST(BytemapConverter, IsValidOnlyForTwoSingleByteRowsWithATable) {
    // Both rows are single-byte and a table is given, so valid is 1.
    EXPECT_EQ(BytemapCharsetConverter(nullptr, row("windows-1252"), row("ISO-8859-1"), COMPLEMENT_TABLE.data()).valid,
              1u);
    // A UTF-8 target makes the map invalid even though a table is given.
    EXPECT_EQ(BytemapCharsetConverter(nullptr, row("UTF-8"), row("ISO-8859-1"), COMPLEMENT_TABLE.data()).valid, 0u);
    // A Shift_JIS source makes the map invalid.
    EXPECT_EQ(BytemapCharsetConverter(nullptr, row("windows-1252"), row("Shift_JIS"), COMPLEMENT_TABLE.data()).valid,
              0u);
    // With no locale to supply a table, a null table gives valid 0.
    EXPECT_EQ(BytemapCharsetConverter(nullptr, row("windows-1252"), row("ISO-8859-1"), nullptr).valid, 0u);
    // Leaving the table out also gives valid 0.
    EXPECT_EQ(BytemapCharsetConverter(nullptr, row("windows-1252"), row("ISO-8859-1")).valid, 0u);
    EXPECT_EQ(BytemapCharsetConverter(nullptr, row("windows-1252"), row("ISO-8859-1")).support_reporting(), 0u);
}

TEST(BytemapConverter, AClosedMapRefusesInputInsteadOfClaimingProgress) {
    auto converter = make_complement_map();
    // close clears valid.
    converter->close();
    EXPECT_EQ(converter->valid, 0u);
    PivotBuffer pivot;
    // One byte with room and a flush is refused with CONV_FATAL, and nothing is consumed.
    a_single_call call = convert_call(*converter, pivot, {0x41}, 4, 1);
    EXPECT_EQ(call.result, CONV_FATAL);
    EXPECT_EQ(call.consumed, 0u);
    // Empty input still returns CONV_OK, so only calls that carry bytes fail after close.
    EXPECT_EQ(convert_call(*converter, pivot, {}, 4, 1).result, CONV_OK);
}

TEST(BytemapConverter, TakesItsTableFromTheLocale) {
    // Expected bytes: iconv -f ISO-8859-1 -t CP850.
    BytemapCharsetConverter converter(&locale_with_icu(), row("IBM850"), row("ISO_8859-1:1987"));
    // No table is passed here, so valid is 1 only if the locale supplied one for this pair of
    // rows. The test stops here otherwise.
    ASSERT_EQ(converter.valid, 1u);
    PivotBuffer pivot;
    a_single_call call = convert_call(converter, pivot, {0x41, 0xE9, 0xFC, 0xDF, 0xA0, 0xFF}, 16, 1);
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(call.output, bytes({0x41, 0x82, 0x81, 0xE1, 0xFF, 0x98}));
}
