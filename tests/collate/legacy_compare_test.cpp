// Legacy collation comparisons: the weight tables, multibyte characters, and
// where each form of text ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "collate/collation_fixture.h"
#include "collate/key_bytes.h"
#include "collate/test_streams.h"

namespace {

// With CASE_IGNORE on the C table "abc" equals "ABC", and mapping case keeps the sort order. With
// CASE_UPPER_FIRST "abc" sorts before "ABC", and case mapping no longer keeps the order.
TEST(LegacyCompare, CaseSensitivityChoosesTheWeightTableOnUsAscii) {
    const LegacyCollation ignore_case = make_table_collation("C", CASE_IGNORE);
    EXPECT_EQ(ignore_case.trancmp(u8("abc"), u8("ABC")), 0);
    EXPECT_EQ(ignore_case.case_translation_preserves_sort_order(), 1u);

    const LegacyCollation upper_first = make_table_collation("C", CASE_UPPER_FIRST);
    EXPECT_LT(upper_first.trancmp(u8("abc"), u8("ABC")), 0);
    EXPECT_EQ(upper_first.case_translation_preserves_sort_order(), 0u);
}

// In Latin-1, 0xB5 and 0xFF weigh differently from their upper-case images, so mapping case may
// reorder texts even though ASCII letters compare equal.
TEST(LegacyCompare, Latin1CaseMapsDoNotPreserveTheSortOrder) {
    const LegacyCollation latin1 = make_table_collation("ISO1LATIN1", CASE_IGNORE);
    EXPECT_EQ(latin1.trancmp(u8("abc"), u8("ABC")), 0);
    EXPECT_EQ(latin1.case_translation_preserves_sort_order(), 0u);
    const unsigned char micro = 0xB5;
    const unsigned char y_diaeresis = 0xFF;
    EXPECT_NE(latin1.weights[micro], latin1.weights[latin1.upper_map[micro]]);
    EXPECT_NE(latin1.weights[y_diaeresis], latin1.weights[latin1.upper_map[y_diaeresis]]);
}

// Each form ends where its text ends, and a text that is a prefix sorts first. A count of 3 stops
// before the differing X/Y, and a count of 5 runs past the end of "ab". Counts or lengths of 0
// compare equal.
TEST(LegacyCompare, TextsThatEndFirstSortFirstInEveryForm) {
    const LegacyCollation c = make_table_collation("C", CASE_IGNORE);
    EXPECT_LT(c.trancmp(u8("ab"), u8("abc")), 0);
    EXPECT_GT(c.trancmp(u8("abc"), u8("ab")), 0);
    EXPECT_EQ(c.trancmp(u8(""), u8("")), 0);
    EXPECT_EQ(c.tranncmp(u8("abcX"), u8("abcY"), 3), 0);
    EXPECT_LT(c.tranncmp(u8("abcX"), u8("abcY"), 4), 0);
    EXPECT_LT(c.tranncmp(u8("ab"), u8("abc"), 5), 0);
    EXPECT_EQ(c.tranncmp(u8("ab"), u8("xy"), 0), 0);
    EXPECT_LT(c.trancmp(u8("ab"), 2, u8("abc"), 3), 0);
    EXPECT_GT(c.trancmp(u8("abc"), 3, u8("ab"), 2), 0);
    EXPECT_EQ(c.trancmp(u8("abc"), 0, u8("xyz"), 0), 0);
}

// The length form weighs NUL like any byte, so 2 bytes compare equal and 3 bytes order 'x' before
// 'y'. The terminated form stops at the NUL, leaving "a" on both sides.
TEST(LegacyCompare, ByteRangesTreatNulAsAnOrdinaryByte) {
    const LegacyCollation c = make_table_collation("C", CASE_IGNORE);
    const std::string a("a\0x", 3);
    const std::string b("a\0y", 3);
    EXPECT_EQ(c.trancmp(bytes_of(a), 2, bytes_of(b), 2), 0);
    EXPECT_LT(c.trancmp(bytes_of(a), 3, bytes_of(b), 3), 0);
    EXPECT_EQ(c.trancmp(bytes_of(a), bytes_of(b)), 0);  // NUL-terminated: both are "a"
}

// The answer is the weight difference: 'b'-'d' gives -2. 0xF1 against 0xF0 gives 255-254 = 1, and
// 0xF0 against 0xFE gives 254-240 = 14.
TEST(LegacyCompare, SingleByteResultIsTheDifferenceOfTheWeights) {
    const LegacyCollation c = make_test_collation(false, CASE_UPPER_FIRST);
    EXPECT_EQ(c.trancmp(u8("ab"), u8("ad")), 'b' - 'd');
    EXPECT_EQ(c.trancmp(u8("\xF1"), u8("\xF0")), 1);
    EXPECT_EQ(c.trancmp(u8("\xF0"), u8("\xFE")), 254 - 0xF0);
}

// With the same lead byte 0x82 the trail bytes decide, so 0xA0-0xA2 gives -2 in both forms.
TEST(LegacyCompare, ShiftJisOrdersSameLeadCharactersByTheirTrailBytes) {
    const LegacyCollation sjis = make_table_collation("SJIS", CASE_IGNORE);
    const unsigned char low[] = {0x82, 0xA0, 0};
    const unsigned char high[] = {0x82, 0xA2, 0};
    EXPECT_EQ(sjis.trancmp(low, high), 0xA0 - 0xA2);
    EXPECT_EQ(sjis.trancmp(low, 2, high, 2), 0xA0 - 0xA2);
    // A lead byte whose trail byte is missing makes its text the shorter one.
    const unsigned char cut[] = {0x82, 0};
    EXPECT_LT(sjis.trancmp(cut, high), 0);
    EXPECT_GT(sjis.trancmp(high, cut), 0);
    EXPECT_EQ(sjis.trancmp(cut, cut), 0);
    EXPECT_LT(sjis.trancmp(cut, 1, high, 2), 0);
    EXPECT_GT(sjis.trancmp(high, 2, cut, 1), 0);
    // A count that ends inside a character ends both texts there.
    EXPECT_EQ(sjis.tranncmp(low, high, 1), 0);
    EXPECT_LT(sjis.tranncmp(low, high, 2), 0);
}

// In multibyte mode the trail bytes compare raw: 'A'-'a' gives -32. In single-byte mode each byte
// is weighted and the texts are equal. "A\x81" and "a\x81" differ only in a lead byte of equal
// weight, so they compare equal too.
TEST(LegacyCompare, MultibyteModeComparesTrailBytesRawEvenWhenTheirWeightsDiffer) {
    // In the test tables 'A' and 'a' share a weight; as a trail byte they differ.
    const LegacyCollation multibyte = make_test_collation(true, CASE_IGNORE);
    const LegacyCollation single = make_test_collation(false, CASE_IGNORE);
    EXPECT_EQ(multibyte.trancmp(u8("\x81"
                                   "A"),
                                u8("\x81"
                                   "a")),
              'A' - 'a');
    EXPECT_EQ(single.trancmp(u8("\x81"
                                "A"),
                             u8("\x81"
                                "a")),
              0);
    EXPECT_EQ(multibyte.trancmp(u8("A\x81"), u8("a\x81")), 0);
}

// Every pair, including empty, NUL-holding and cut texts, must agree in sign across forms. These
// are the length form in memory, the terminated stream form read 1 and 2 bytes at a time, and the
// counted form over small windows.
TEST(LegacyCompare, StreamFormsAgreeWithTheMemoryFormsAndConsumeUpToTheDecision) {
    const LegacyCollation sjis = make_table_collation("SJIS", CASE_IGNORE);
    const std::string texts[] = {"",         "a",        "A",    "ab",         "abc",
                                 "\x82\xA0", "\x82\xA2", "\x82", "a\x82\xA0z", std::string("a\0b", 3)};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int expected = sign(sjis.trancmp(bytes_of(a), static_cast<unsigned>(a.size()), bytes_of(b),
                                                   static_cast<unsigned>(b.size())));
            TrickleIStream stream_a(a, 1);
            TrickleIStream stream_b(b, 2);
            EXPECT_EQ(sign(sjis.trancmp(stream_a, stream_b)), expected) << a << " / " << b;
            TinyWindowIStream window_a(a, 1);
            TinyWindowIStream window_b(b, 3);
            EXPECT_EQ(sign(sjis.trancmp(window_a.stream(), static_cast<unsigned>(a.size()), window_b.stream(),
                                        static_cast<unsigned>(b.size()))),
                      expected)
                << a << " / " << b;
        }
    }
    // The third bytes already decide, so each stream keeps its last three bytes unread.
    TrickleIStream left("abX123", 1);
    TrickleIStream right("abY456", 1);
    EXPECT_LT(sjis.trancmp(left, right), 0);
    EXPECT_EQ(left.left(), 3u);
    EXPECT_EQ(right.left(), 3u);
}

// compare_character compares one character from each text and reports where each one ends. 0x81
// 'x' against 0x81 'y' gives 'x'-'y' = -1, and both pointers move past two bytes.
TEST(LegacyCompare, CompareCharacterComparesOneCharacterAndTellsWhereItEnds) {
    const LegacyCollation c = make_test_collation(true, CASE_UPPER_FIRST);
    const unsigned char* a_next = nullptr;
    const unsigned char* b_next = nullptr;
    const unsigned char two[] = {0x81, 'x', 'z'};
    const unsigned char other[] = {0x81, 'y'};
    EXPECT_EQ(c.compare_character(two, two + 3, &a_next, other, other + 2, &b_next), 'x' - 'y');
    EXPECT_EQ(a_next, two + 2);
    EXPECT_EQ(b_next, other + 2);
    // A character cut by its text's end: the longer one sorts after.
    EXPECT_EQ(c.compare_character(two, two + 1, &a_next, other, other + 2, &b_next), -1);
    EXPECT_EQ(a_next, two + 1);
    // Null end pointers are accepted; single bytes give 'b'-'a' = 1. Equal first characters give
    // 0, with the end after one byte.
    EXPECT_EQ(c.compare_character(u8("b"), u8("b") + 1, nullptr, u8("a"), u8("a") + 1, nullptr), 'b' - 'a');
    const unsigned char* ab = u8("ab");
    EXPECT_EQ(c.compare_character(ab, ab + 2, &a_next, u8("ac"), u8("ac") + 2, nullptr), 0);
    EXPECT_EQ(a_next, ab + 1);
}

// An empty text counts as an empty character, sorting before 'x' without being read. Its end
// pointer stays where it began, while the other moves past 'x'.
TEST(LegacyCompare, CompareCharacterTakesAnEmptyTextAsAnEmptyCharacterWithoutReadingIt) {
    const LegacyCollation c = make_test_collation(true, CASE_UPPER_FIRST);
    // Heap blocks of the exact length, so that a read at the end is caught by the sanitizer.
    auto x = std::make_unique<unsigned char[]>(1);
    x[0] = 'x';
    auto nothing = std::make_unique<unsigned char[]>(0);
    const unsigned char* a_next = nullptr;
    const unsigned char* b_next = nullptr;
    EXPECT_LT(c.compare_character(x.get() + 1, x.get() + 1, &a_next, x.get(), x.get() + 1, &b_next), 0);
    EXPECT_EQ(a_next, x.get() + 1);
    EXPECT_EQ(b_next, x.get() + 1);
    EXPECT_GT(c.compare_character(x.get(), x.get() + 1, nullptr, nothing.get(), nothing.get(), nullptr), 0);
    EXPECT_EQ(c.compare_character(nothing.get(), nothing.get(), nullptr, nothing.get(), nothing.get(), nullptr), 0);
}

// is_prefix answers 1 when p matches the start of s by weight, with rest set to where the match
// ends in s. On failure rest points at the start of the character that failed, or where s ran out.
// For example, "ax" in "abc" stops at 1, and "a\x81y" stops at 1, the pair's lead byte, not the
// trail byte.
TEST(LegacyCompare, IsPrefixMatchesByWeightAndTellsWhereTheMatchEnds) {
    const LegacyCollation single = make_test_collation(false, CASE_IGNORE);
    const LegacyCollation multi = make_test_collation(true, CASE_IGNORE);
    struct Case {
        const LegacyCollation* collation;
        std::string p;
        std::string s;
        unsigned answer;
        // Offset in s where rest must point after the call.
        unsigned rest;  // offset in s
    };
    const Case cases[] = {
        {&single, "AB", "abc", 1, 2},        {&single, "abc", "ab", 0, 2}, {&single, "ax", "abc", 0, 1},
        {&single, "", "abc", 1, 0},          {&single, "a", "", 0, 0},     {&multi, "a\x81x", "a\x81xq", 1, 3},
        {&multi, "a\x81y", "a\x81xq", 0, 1},  // trail byte differs
        {&multi, "a\x81X", "a\x81xq", 0, 1},  // trail bytes compare raw
        {&multi, "a\x81", "a\x81xq", 0, 1},   // p ends inside the character, s goes on
        {&multi, "a\x81", "a\x81", 1, 2},     // both end inside the character
        {&multi, "a\x81x", "a\x81", 0, 1},    // s ends inside the character
        {&multi, "b", "a\x81x", 0, 0},
    };
    for (const Case& c : cases) {
        const unsigned char* p = bytes_of(c.p);
        const unsigned char* s = bytes_of(c.s);
        const unsigned char* rest = nullptr;
        EXPECT_EQ(c.collation->is_prefix(p, p + c.p.size(), s, s + c.s.size(), &rest), c.answer)
            << c.p << " in " << c.s;
        EXPECT_EQ(rest, s + c.rest) << c.p << " in " << c.s;
    }
}

}  // namespace
