/*
 * Checks the case-blind byte comparisons: stricmp with its strcmpi and _stricmp aliases, the
 * length-bounded strnicmp and memicmp, and ut_stricmp, which also orders null pointers. Each test
 * pins the sign or the exact value of the answer, so a change to folding or to byte signedness
 * shows up here.
 */
#include "core/stricmp.h"

#include <gtest/gtest.h>

#include <string>

#include "test_helpers.h"

namespace {

// Only A to Z fold, and they fold to lower case, so "A" against "[" compares 0x61 with 0x5B and
// sorts after it, while "@" (0x40) and "`" (0x60) stay unequal.
TEST(Stricmp, FoldsOnlyAsciiLettersAndComparesBytesAsUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int expected_sign;
    };
    const Case cases[] = {
        {"ABC", "abd", -1}, {"abc", "ABC", 0},   {"a", "[", 1},  // 'a' 0x61 > '[' 0x5B
        {"A", "[", 1},      {"ab", "abc", -1},   {"abc", "ab", 1},
        {"", "", 0},        {"\xe9", "\xc9", 1}, {"\x80", "a", 1},  // no folding above ASCII
        {"Z", "z", 0},      {"@", "`", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(stricmp(c.a, c.b)), c.expected_sign);
        EXPECT_EQ(strcmpi(c.a, c.b), stricmp(c.a, c.b));
        EXPECT_EQ(_stricmp(c.a, c.b), stricmp(c.a, c.b));
    }
}

TEST(Stricmp, AnswersTheDifferenceOfTheFoldedStoppingBytes) {
    EXPECT_EQ(stricmp("ABC", "abd"), 'c' - 'd');
    EXPECT_EQ(stricmp("a", "["), 0x61 - 0x5B);
    EXPECT_EQ(stricmp("ab", "AB"), 0);
    // The shorter string stops on its NUL, so the answer is 'b' minus 0.
    EXPECT_EQ(stricmp("ab", "a"), 'b');
    // 0xFF read as unsigned, against the folded 'a' (0x61), gives 158 rather than a negative
    // value.
    EXPECT_EQ(stricmp("\xff", "A"), 0xFF - 'a');
}

TEST(Strnicmp, ComparesAtMostNBytes) {
    struct Case {
        const char* a;
        const char* b;
        unsigned n;
        int expected_sign;
    };
    const Case cases[] = {
        {"abcX", "ABCY", 3, 0}, {"abcX", "ABCY", 4, -1}, {"abc", "xyz", 0, 0},
        {"ab", "AB", 10, 0},    {"ab", "ABc", 10, -1},   {"a[", "Aa", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " over " + std::to_string(c.n));
        EXPECT_EQ(sign(strnicmp(c.a, c.b, c.n)), c.expected_sign);
        EXPECT_EQ(_strnicmp(c.a, c.b, c.n), strnicmp(c.a, c.b, c.n));
    }
}

// memicmp does not stop at a NUL: "a\0" and "A\0" match over two bytes, and the third byte, 'b'
// against 'c', decides.
TEST(Memicmp, ComparesExactlyNBytesThroughNuls) {
    const char a[] = {'a', '\0', 'b'};
    const char b[] = {'A', '\0', 'c'};
    EXPECT_LT(memicmp(a, b, 3), 0);
    EXPECT_EQ(memicmp(a, b, 2), 0);
    EXPECT_EQ(memicmp(a, b, 0), 0);
    EXPECT_EQ(_memicmp(a, b, 3), memicmp(a, b, 3));
    EXPECT_EQ(memicmp("EN", "en_US", 2), 0);
}

// A null pointer sorts after every string, the empty one included, and two nulls compare equal.
TEST(UtStricmp, NullSortsAfterEveryText) {
    const char* text = "abc";
    EXPECT_EQ(ut_stricmp(nullptr, "a"), 1);
    EXPECT_EQ(ut_stricmp("a", nullptr), -1);
    EXPECT_EQ(ut_stricmp(nullptr, nullptr), 0);
    EXPECT_EQ(ut_stricmp(nullptr, ""), 1);
    EXPECT_EQ(ut_stricmp(text, text), 0);
    EXPECT_EQ(ut_stricmp("ABC", "abc"), 0);
    EXPECT_LT(ut_stricmp("abc", "ABD"), 0);
    EXPECT_GT(ut_stricmp("a", "["), 0);
}

}  // namespace
