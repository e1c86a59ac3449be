// The UTF-8 helpers: length, encoding into a bounded buffer, and the lax decoder.
#include <gtest/gtest.h>

#include <vector>

#include "chunking_harness.h"
#include "convert/utf8.h"
#include "test_converters.h"

TEST(Utf8Length, CountsBytesByRangeAndRefusesValuesAboveU10FFFF) {
    const struct {
        unsigned long cp;
        unsigned length;
    } cases[] = {{0x00, 1},   {0x7F, 1},    {0x80, 2},     {0x7FF, 2},    {0x800, 3},       {0xD800, 3},
                 {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}, {0x110000, 0}, {0xFFFFFFFFul, 0}};
    // The length steps up at 0x80, 0x800 and 0x10000; the surrogate 0xD800 still counts 3, and
    // every value from 0x110000 gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_length(c.cp), c.length) << std::hex << c.cp;
    }
}

TEST(Utf8Encode, WritesTheStandardFormIncludingSurrogateValues) {
    const struct {
        unsigned long cp;
        std::vector<unsigned char> bytes;
    } cases[] = {{0x41, {0x41}},
                 {0xE9, {0xC3, 0xA9}},
                 {0x7FF, {0xDF, 0xBF}},
                 {0x20AC, {0xE2, 0x82, 0xAC}},
                 {0xD800, {0xED, 0xA0, 0x80}},
                 {0xFFFD, {0xEF, 0xBF, 0xBD}},
                 {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
                 {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}}};
    for (const auto& c : cases) {
        unsigned char buf[4] = {};
        // A 4-byte buffer always fits, so the returned length is the number written and bounds the
        // compared vector.
        unsigned length = utf8_encode(buf, sizeof buf, c.cp);
        EXPECT_EQ(std::vector<unsigned char>(buf, buf + length), c.bytes) << std::hex << c.cp;
    }
}

TEST(Utf8Encode, WritesOnlyWhatFitsButReturnsTheFullLength) {
    unsigned char buf[4] = {0x11, 0x11, 0x11, 0x11};
    // With room for only 2 of the euro sign's 3 bytes, the first two land and the rest keeps its
    // 0x11 fill, yet 3 is returned so the caller can tell the output was cut.
    EXPECT_EQ(utf8_encode(buf, 2, 0x20AC), 3u);
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 4), std::vector<unsigned char>({0xE2, 0x82, 0x11, 0x11}));
    // A size of 0 writes nothing: buf[0] still holds the 0xE2 from the call before.
    EXPECT_EQ(utf8_encode(buf, 0, 0x41), 1u);
    EXPECT_EQ(buf[0], 0xE2);
}

TEST(Utf8Encode, WritesNothingAboveU10FFFF) {
    unsigned char buf[4] = {0x11, 0x11, 0x11, 0x11};
    // Out of range returns 0 and leaves every byte of buf as it was.
    EXPECT_EQ(utf8_encode(buf, sizeof buf, 0x110000), 0u);
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 4), std::vector<unsigned char>({0x11, 0x11, 0x11, 0x11}));
}

TEST(Utf8Decode, DecodesLaxlyWithTheRowsTrailCounts) {
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        unsigned long cp;
        unsigned length;
    } cases[] = {
        {"ASCII", {0x41, 0x42}, 0x41, 1},
        {"stray trail byte", {0x80}, 0x80, 1},
        {"byte above F4", {0xF5, 0x80}, 0xF5, 1},
        {"FF", {0xFF}, 0xFF, 1},
        {"two bytes", {0xC3, 0xA9}, 0xE9, 2},
        {"three bytes", {0xE2, 0x82, 0xAC, 0x41}, 0x20AC, 3},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 0x110000, 4},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, 0xD800, 3},
        {"overlong", {0xE0, 0x80, 0xAF}, 0x2F, 3},
        {"trail bytes unchecked", {0xC3, 0x41}, 0xC1, 2},
        {"lead C0 has no trail", {0xC0, 0x80}, 0x00, 1},
        {"lead C1 has no trail", {0xC1, 0xBF}, 0x01, 1},
        {"cut after one byte", {0xE2}, 0, 1},
        {"cut after two bytes", {0xE2, 0x82}, 0, 2},
        {"cut four-byte form", {0xF0, 0x9F, 0x98}, 0, 3},
    };
    for (const auto& c : cases) {
        // cp starts at 0x5555 so a decode that never stores shows up; a cut sequence must store 0
        // and report how many bytes it had.
        unsigned long cp = 0x5555;
        // The decode never takes more than the given count, and it stops at the form's length: the
        // 0x41 after the euro sign is left for the next call.
        unsigned length = utf8_decode(utf8_test_row(), c.bytes.data(), static_cast<unsigned>(c.bytes.size()), &cp);
        EXPECT_EQ(length, c.length) << c.what;
        EXPECT_EQ(cp, c.cp) << c.what;
    }
}

TEST(Utf8Decode, EmptyInputGivesZero) {
    unsigned long cp = 0x5555;
    const unsigned char byte = 0x41;
    // A count of 0 never reads the byte and still sets cp to 0.
    EXPECT_EQ(utf8_decode(utf8_test_row(), &byte, 0, &cp), 0u);
    EXPECT_EQ(cp, 0u);
}

TEST(Utf8Decode, ARowWithoutClassTableTakesEveryLeadAlone) {
    const unsigned char bytes[] = {0xE2, 0x82, 0xAC};
    unsigned long cp = 0;
    // This row has no class table, so 0xE2 takes no trails and gives its low six bits, 0x22.
    EXPECT_EQ(utf8_decode(native_utf16_row(), bytes, 3, &cp), 1u);
    EXPECT_EQ(cp, 0x22u);
}

TEST(Utf8Decode, TheTablesUtf8RowDecodesThreeByteForms) {
    const CharsetInfo* utf8 = charset_row_with_id(CHARSET_ID_UTF8);
    ASSERT_NE(utf8, nullptr);
    // Both asserts stop the test before utf8_decode is handed a row that is missing or lacks its
    // packed order.
    ASSERT_NE(utf8->packed_order, nullptr);
    const unsigned char bytes[] = {0xE2, 0x82, 0xAC};
    unsigned long cp = 0;
    EXPECT_EQ(utf8_decode(utf8, bytes, 3, &cp), 3u);
    EXPECT_EQ(cp, 0x20ACu);
}
