// The shared contract: result codes, status and option bits, the pivot buffer,
// the root class's construction and the trail counts read from a row.
#include <gtest/gtest.h>

#include "convert/csconv_identity.h"
#include "test_converters.h"

// The flags are distinct single bits, so options and status can combine them; other tests compare
// a status directly with one flag.
TEST(ConverterContract, ResultCodesAndFlagBitsHaveTheirFixedValues) {
    EXPECT_EQ(CONV_OK, 0);
    EXPECT_EQ(CONV_BUFFER_OVERRUN, 1);
    EXPECT_EQ(CONV_ILLEGAL_CHAR, 2);
    EXPECT_EQ(CONV_UNMAPPABLE_CHAR, 3);
    EXPECT_EQ(CONV_TRUNCATED_CHAR, 4);
    EXPECT_EQ(CONV_FATAL, 5);
    EXPECT_EQ(CONV_UNKNOWN_COLLATION, 6);
    EXPECT_EQ(CONV_FLAG_ILLEGAL, 1u);
    EXPECT_EQ(CONV_FLAG_UNMAPPABLE, 2u);
    EXPECT_EQ(CONV_FLAG_TRUNCATED, 4u);
}

// An empty buffer has its fill pointer at the start of its 1024-byte array.
TEST(ConverterContract, PivotBufferStartsEmptyWithRoomFor1024Bytes) {
    PivotBuffer pivot;
    EXPECT_EQ(pivot.fill, pivot.data);
    EXPECT_EQ(sizeof pivot.data, 1024u);
}

// The arguments run locale, target, source, so utf16 is passed second and becomes the target. Even
// a built converter starts with valid, status and options at 0.
TEST(ConverterContract, ConstructorTakesTargetThenSourceAndStartsWithNothingSet) {
    const CharsetInfo* latin1 = charset_row_with_id(1);
    const CharsetInfo* utf16 = native_utf16_row();
    IdentityCharsetConverter converter(nullptr, utf16, latin1);
    EXPECT_EQ(converter.target, utf16);
    EXPECT_EQ(converter.source, latin1);
    EXPECT_EQ(converter.locale, nullptr);
    EXPECT_EQ(converter.valid, 0u);
    EXPECT_EQ(converter.status, 0u);
    EXPECT_EQ(converter.options, 0u);
}

// In the UTF-8 row, 0x41 and the non-leads C1 and F5 have no trail bytes. C2, E2 and F4 have 1, 2
// and 3.
TEST(ConverterContract, TrailCountsComeFromTheRowsClassTable) {
    const CharsetInfo* utf8 = utf8_test_row();
    EXPECT_EQ(charset_trail_count(utf8, 0x41), 0u);
    EXPECT_EQ(charset_trail_count(utf8, 0xC1), 0u);
    EXPECT_EQ(charset_trail_count(utf8, 0xC2), 1u);
    EXPECT_EQ(charset_trail_count(utf8, 0xE2), 2u);
    EXPECT_EQ(charset_trail_count(utf8, 0xF4), 3u);
    EXPECT_EQ(charset_trail_count(utf8, 0xF5), 0u);
}

// Both a row with no class table and a null row give 0 rather than failing.
TEST(ConverterContract, ARowWithoutClassTableOrNoRowHasNoTrailBytes) {
    EXPECT_EQ(charset_trail_count(native_utf16_row(), 0xE2), 0u);
    EXPECT_EQ(charset_trail_count(nullptr, 0xE2), 0u);
}
