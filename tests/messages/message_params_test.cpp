// Scanning a format for its parameters, and checking what a format reads
// against the arguments a caller of fixed signature passes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "messages/utlangstring.h"

namespace {

TEST(ParameterScan, LastOccurrenceOfANumberIsItsSpecifier) {
    a_param_table table;
    // Positions count characters up to the '%': %1!at! sits at 14, and the plain %3 at 11 replaces
    // the earlier %3!8x!. %%2 and %0 are not specifiers, so number 2 is absent, and count is the
    // highest number, 3.
    UTLangStringBase::FindParameterSpecifiers("a %3!8x! b %3 %1!at! %%2 %0", table);
    EXPECT_EQ(table.count, 3u);
    EXPECT_EQ(table.entries[0].type, PARAM_STRING_UNCONVERTED);
    EXPECT_EQ(table.entries[0].position, 14u);
    EXPECT_EQ(table.entries[1].type, PARAM_ABSENT);
    EXPECT_EQ(table.entries[2].type, PARAM_STRING);
    EXPECT_EQ(table.entries[2].position, 11u);
    // The table has MAX_MESSAGE_PARAMS entries, and each number not in the text stays absent.
    for (unsigned number = 4; number <= MAX_MESSAGE_PARAMS; ++number) {
        EXPECT_EQ(table.entries[number - 1].type, PARAM_ABSENT) << number;
    }
}

TEST(ParameterScan, WideAndUtf16FormatsScanAsNarrowOnes) {
    a_param_table wide;
    a_param_table utf16;
    UTLangStringBase::FindParameterSpecifiers(L"x %2!lld! %1!c!", wide);
    // Positions count code units, so %2 is at 2 and %1 at 10 in every width.
    UTLangStringBase::FindParameterSpecifiers(u"x %2!lld! %1!c!", utf16);
    for (const a_param_table* table : {&wide, &utf16}) {
        EXPECT_EQ(table->count, 2u);
        EXPECT_EQ(table->entries[0].type, PARAM_CHAR);
        EXPECT_EQ(table->entries[0].position, 10u);
        EXPECT_EQ(table->entries[1].type, PARAM_INT64);
        EXPECT_EQ(table->entries[1].position, 2u);
    }
}

// Suffixes are compared exactly: !D! and an unclosed !d leave a plain string, and a plain %1 is
// PARAM_STRING while !s! gives its own PARAM_STRING_S.
TEST(ParameterScan, SuffixTextMatchesExactlyAndCaseSensitively) {
    const struct {
        const char* format;
        uint32_t type;
    } cases[] = {
        {"%1!s!", PARAM_STRING_S},
        {"%1!d!", PARAM_INT32},
        {"%1!c!", PARAM_CHAR},
        {"%1!u!", PARAM_UINT32},
        {"%1!ld!", PARAM_LONG32},
        {"%1!lu!", PARAM_ULONG32},
        {"%1!lld!", PARAM_INT64},
        {"%1!llu!", PARAM_UINT64},
        {"%1!2x!", PARAM_HEX2},
        {"%1!4x!", PARAM_HEX4},
        {"%1!8x!", PARAM_HEX8},
        {"%1!16x!", PARAM_HEX16},
        {"%1!at!", PARAM_STRING_UNCONVERTED},
        {"%1!D!", PARAM_STRING},
        {"%1!d", PARAM_STRING},
        {"%1", PARAM_STRING},
    };
    for (const auto& c : cases) {
        a_param_table table;
        UTLangStringBase::FindParameterSpecifiers(c.format, table);
        EXPECT_EQ(table.entries[0].type, c.type) << c.format;
    }
}

TEST(ParameterScan, NullFormatHasNoParameters) {
    a_param_table table;
    UTLangStringBase::FindParameterSpecifiers(static_cast<const char*>(nullptr), table);
    EXPECT_EQ(table.count, 0u);
}

unsigned matches(const char* format, std::vector<a_param_arg_class> passed) {
    a_param_table table;
    UTLangStringBase::FindParameterSpecifiers(format, table);
    // Gives 1 only when what the format reads fits the kinds of the arguments passed, in their
    // order.
    return UTLangStringBase::ParametersMatchArguments(table, passed.data(), static_cast<unsigned>(passed.size()));
}

TEST(ParameterCheck, FormatMatchesOnlyArgumentsOfTheKindsItReads) {
    const struct {
        const char* format;
        std::vector<a_param_arg_class> passed;
        unsigned expected;
    } cases[] = {
        {"no parameters", {}, 1},
        {"error %1!d!", {PARAM_ARG_INT32}, 1},
        {"error %1!c! %1!8x!", {PARAM_ARG_INT32}, 1},
        {"error %1", {PARAM_ARG_INT32}, 0},
        {"error %1!d!", {}, 0},
        {"error %1!lld!", {PARAM_ARG_INT32}, 0},
        {"%1!16x! %2!c!", {PARAM_ARG_INT64, PARAM_ARG_INT32}, 1},
        {"%1 only", {PARAM_ARG_STRING, PARAM_ARG_STRING}, 1},
        {"%2 only", {PARAM_ARG_INT32, PARAM_ARG_STRING}, 1},
        {"%2 only", {PARAM_ARG_STRING, PARAM_ARG_STRING}, 0},
        {"%1 %2 %3", {PARAM_ARG_STRING, PARAM_ARG_STRING}, 0},
        {"%1!at! %2!s!", {PARAM_ARG_STRING, PARAM_ARG_STRING}, 1},
    };
    // Any 32-bit kind fits a 32-bit argument, but a string or 64-bit read does not. Passing more
    // than is read is accepted, but reading more than is passed is not. An absent %1 still reads
    // an int, so "%2 only" needs an int first.
    for (const auto& c : cases) {
        EXPECT_EQ(matches(c.format, c.passed), c.expected) << c.format;
    }
}

}  // namespace
