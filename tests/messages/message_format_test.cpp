// The narrow message formatter: specifier grammar, value types, bounds and
// the array and block value sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "messages/utlangstring.h"

namespace {

constexpr unsigned ROOMY = 128;

// Formats into a roomy buffer and checks that the answer is the text's length.
template <typename... Values>
std::string format(const char* format_text, Values... values) {
    char out[ROOMY];
    // Prefilled so that any byte the formatter did not write shows as '#'.
    std::memset(out, '#', sizeof out);
    unsigned length = UTLangStringBase::FormatMiscStr(out, sizeof out, format_text, values...);
    // The returned length must equal the placed text's length, with the terminator excluded.
    EXPECT_EQ(length, std::strlen(out)) << format_text;
    return out;
}

struct StringCase {
    const char* format;
    const char* expected;
};

TEST(MessageFormatter, SpecifierGrammarWithTwoStringValues) {
    // Only one digit after % is a number, so %10 becomes %1 followed by "0". %0, a lone %, and an
    // unknown or unclosed suffix stay literal, and %% gives one %. When two specifiers share a
    // number, only the last one is replaced.
    const StringCase cases[] = {
        {"Copied %2 of %1 files", "Copied 10 of 7 files"},
        {"%1!x! done", "7!x! done"},
        {"100%% of %1", "100% of 7"},
        {"%%1", "%1"},
        {"trailing %", "trailing %"},
        {"%0 and %1", "%0 and 7"},
        {"%1 and %1", "%1 and 7"},
        {"%10", "70"},
        {"%1!s!-%2!at!", "7-10"},
        {"%1!", "7!"},
        {"50% off %2", "50% off 10"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format(c.format, "7", "10"), c.expected) << c.format;
    }
}

TEST(MessageFormatter, ThirtyTwoBitValuesByTypeSuffix) {
    const struct {
        const char* format;
        int32_t value;
        const char* expected;
    } cases[] = {
        {"%1!d! items", -5, "-5 items"}, {"%1!ld!", INT32_MIN, "-2147483648"},
        {"%1!u!", -1, "4294967295"},     {"%1!lu!", 42, "42"},
        {"%1!2x!", 0x1ff, "ff"},         {"%1!4x!", 0x12345, "2345"},
        {"%1!8x!", 255, "000000ff"},     {"%1!c!", 'A', "A"},
        {"[%1!c!]", 0x141, "[A]"},       {"[%1!c!]", 0, "[]"},
    };
    // Hex suffixes keep only the lowest 2, 4, 8 or 16 digits, zero-padded, so 0x12345 under !4x!
    // gives 2345; !c! places the low byte, so 0x141 gives A, and 0 places nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(format(c.format, c.value), c.expected) << c.format;
    }
}

TEST(MessageFormatter, SixtyFourBitValuesByTypeSuffix) {
    const struct {
        const char* format;
        int64_t value;
        const char* expected;
    } cases[] = {
        {"%1!lld!", INT64_MIN, "-9223372036854775808"},
        {"%1!llu!", -1, "18446744073709551615"},
        {"%1!16x!", 1, "0000000000000001"},
        {"%1!16x!", INT64_C(0x123456789abcdef0), "123456789abcdef0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format(c.format, c.value), c.expected) << c.format;
    }
}

TEST(MessageFormatter, ValuesAreTakenInNumberOrderWhateverTheirPlace) {
    // Values are read in the order %1, %2, %3, whatever their place in the text, so the int, the
    // string and the int64 are passed in that order.
    EXPECT_EQ(format("%3!lld!/%1!d!/%2", 1, "two", int64_t{3}), "3/1/two");
}

TEST(MessageFormatter, NumberMissingBelowTheHighestSkipsOneIntSlot) {
    // Number 1 is absent but still reads one int, so a 0 is passed ahead of the string.
    EXPECT_EQ(format("%2 only", 0, "second"), "second only");
}

TEST(MessageFormatter, NullStringPlacesQuestionMarks) {
    EXPECT_EQ(format("<%1>", static_cast<const char*>(nullptr)), "<\?\?\?>");
}

TEST(MessageFormatter, OutputIsCutAtSizeMinusOneAndAlwaysTerminated) {
    const struct {
        const char* format;
        unsigned size;
        const char* expected;
    } cases[] = {
        {"abcdefghij", 8, "abcdefg"},
        {"abc%1xyz", 6, "abc12"},
        {"%1%1", 4, "%11"},
        {"abcdefghij", 1, ""},
    };
    // With "1234" as %1: size 6 keeps "abc" and "12"; in "%1%1" the first %1 is literal, so size 4
    // keeps "%11"; size 1 keeps only the terminator.
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        unsigned length = UTLangStringBase::FormatMiscStr(out, c.size, c.format, "1234");
        EXPECT_STREQ(out, c.expected) << c.format;
        EXPECT_EQ(length, std::strlen(c.expected)) << c.format;
        // Nothing is written at or past size.
        EXPECT_EQ(out[c.size], '#') << c.format;
    }
}

TEST(MessageFormatter, NumberValueIsCutLikeText) {
    char out[4];
    // Size 4 cuts "000000ff" to 3 characters, like any other text.
    EXPECT_EQ(UTLangStringBase::FormatMiscStr(out, sizeof out, "%1!8x!", 255), 3u);
    EXPECT_STREQ(out, "000");
}

TEST(MessageFormatter, SizeZeroWritesNothing) {
    char out[4] = {'#', '#', '#', '#'};
    // Size 0 leaves no room even for the terminator, so out is untouched.
    EXPECT_EQ(UTLangStringBase::FormatMiscStr(out, 0, "abc"), 0u);
    EXPECT_EQ(out[0], '#');
}

TEST(MessageFormatter, FormatsInPlaceWhenNoValueOutgrowsItsSpecifier) {
    char text[] = "%2!d!: %1%%!";
    // Output and format are the same buffer. Each value is no longer than its specifier ("7" for
    // five characters, "ab" for two), so writing stays behind reading.
    unsigned length = UTLangStringBase::FormatMiscStr(text, sizeof text, text, "ab", 7);
    EXPECT_STREQ(text, "7: ab%!");
    EXPECT_EQ(length, 7u);
}

TEST(MessageFormatter, ArrayValuesByNumberAndQuestionMarksForNull) {
    const char* strings[] = {"a", nullptr, "c"};
    char out[ROOMY];
    EXPECT_EQ(UTLangStringBase::ArrayFormatMiscStr(out, sizeof out, "%3%2%1!s!", strings, nullptr, nullptr), 5u);
    EXPECT_STREQ(out, "c???a");
    UTLangStringBase::ArrayFormatMiscStr(out, sizeof out, "%1-%2", nullptr, nullptr, nullptr);
    EXPECT_STREQ(out, "\?\?\?-\?\?\?");
}

TEST(MessageFormatter, ArrayAndBlockPlaceNothingForNonStringTypes) {
    const char* strings[] = {"a", "b"};
    char out[ROOMY];
    // These forms hold only strings, so a typed specifier such as !d!, !at! or !8x! places
    // nothing.
    UTLangStringBase::ArrayFormatMiscStr(out, sizeof out, "[%1!d!][%2!at!]", strings, nullptr, nullptr);
    EXPECT_STREQ(out, "[][]");
    UTLangStringBase::SQLFormatMiscStr(out, sizeof out, "[%1!8x!]%2", "a\0b", 4, nullptr, nullptr);
    EXPECT_STREQ(out, "[]b");
}

TEST(MessageFormatter, BlockStringsByNumberAndQuestionMarksBeyondThem) {
    const StringCase cases[] = {
        {"%2%1", "ba"},
        {"%3", "???"},
        {"%1!s!+%2!s!", "a+b"},
    };
    for (const auto& c : cases) {
        char out[ROOMY];
        UTLangStringBase::SQLFormatMiscStr(out, sizeof out, c.format, "a\0b", 4, nullptr, nullptr);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
}

TEST(MessageFormatter, BlockIsNeverReadPastItsLength) {
    const char block[] = {'a', '\0', 'b', 'c'};
    char out[ROOMY];
    // With no final NUL, the second string runs to the block's end as "bc" and is not read past
    // it.
    UTLangStringBase::SQLFormatMiscStr(out, sizeof out, "%1/%2/%3", block, sizeof block, nullptr, nullptr);
    EXPECT_STREQ(out, "a/bc/???");
}

TEST(MessageFormatter, NullFormatGivesEmptyOutput) {
    char out[4] = {'#', '#', '#', '#'};
    // A null format still writes the terminator when size leaves room.
    EXPECT_EQ(UTLangStringBase::FormatMiscStr(out, sizeof out, nullptr), 0u);
    EXPECT_STREQ(out, "");
}

}  // namespace
