/*
 * Tests the ol_ string helpers, pre-filling buffers with '#' so that exactly the bytes each call
 * writes can be seen. ol_snprintf answers the length the whole text needs, or 1000 when formatting
 * fails. ol_strlcpy and ol_strlcat take the size of the whole destination buffer.
 * ol_strmatchprefix answers the position after a matching prefix or null, and ol_memmem_impl
 * searches raw bytes, NUL included.
 */
#include "core/olstrfun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace olstrfun_test {

using namespace std::string_literals;

namespace {

TEST(OlFormat, SnprintfAnswersTheLengthTheWholeTextNeeds) {
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(ol_snprintf(buffer, 4, "%d", 12345), 5);
    // Size 4 holds "123" and its terminator; the fifth byte keeps its '#'.
    EXPECT_EQ(std::string(buffer, 5), "123\0#"s);

    EXPECT_EQ(ol_snprintf(buffer, 4, "%d", 123), 3);
    EXPECT_STREQ(buffer, "123");

    memset(buffer, '#', sizeof buffer);
    // Size 0 writes nothing, not even a terminator, yet still reports the needed length; a null
    // buffer with size 0 only measures.
    EXPECT_EQ(ol_snprintf(buffer, 0, "%d", 12345), 5);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(ol_snprintf(nullptr, 0, "%s-%d", "abc", 42), 6);
}

TEST(OlFormat, SnprintfAnswers1000WhenTheTextCannotBeFormatted) {
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // U+0100 has no encoding in the C locale: vsnprintf fails with EILSEQ on both passes.
    EXPECT_EQ(ol_snprintf(buffer, sizeof buffer, "ab%lc", static_cast<wint_t>(0x100)), 1000);
    // Even when formatting fails, the last byte of the given size holds a terminator.
    EXPECT_EQ(buffer[7], '\0');
    EXPECT_EQ(ol_snprintf(nullptr, 0, "ab%lc", static_cast<wint_t>(0x100)), 1000);
}

TEST(OlStrlcpy, CopiesWhatFitsAndAnswersTheSourceLength) {
    struct Case {
        unsigned size;
        const char* src;
        unsigned expected_result;
        std::string expected;
    };
    const Case cases[] = {
        {3, "hello", 5, "he\0###"s}, {6, "hello", 5, "hello\0"s}, {1, "hello", 5, "\0#####"s},
        {0, "hello", 5, "######"s},  {6, "", 0, "\0#####"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        char buffer[6];
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ol_strlcpy(buffer, c.src, c.size), c.expected_result);
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.expected);
    }
}

TEST(OlStrlcat, AppendsWhatFitsAndAnswersTheLengthTheWholeTextNeeds) {
    struct Case {
        std::string initial;
        unsigned size;
        const char* src;
        unsigned expected_result;
        std::string expected;
    };
    const Case cases[] = {
        {"ab\0###"s, 3, "cd", 4, "ab\0###"s},   {"ab\0###"s, 6, "cd", 4, "abcd\0#"s},
        {"ab\0###"s, 4, "cdef", 6, "abc\0##"s}, {"abcd##"s, 4, "xy", 6, "abcd##"s},
        {"ab\0###"s, 0, "xyz", 3, "ab\0###"s},  {"\0#####"s, 6, "xyz", 3, "xyz\0##"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " src " + c.src);
        char buffer[6];
        memcpy(buffer, c.initial.data(), sizeof buffer);
        EXPECT_EQ(ol_strlcat(buffer, c.src, c.size), c.expected_result);
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.expected);
    }
}

TEST(OlStrmatchprefix, AnswersThePositionAfterAMatchingPrefix) {
    const char* text = "Version=12";
    EXPECT_EQ(ol_strmatchprefix(text, "Version="), text + 8);
    EXPECT_EQ(ol_strmatchprefix(text, ""), text);
    EXPECT_EQ(ol_strmatchprefix(text, text), text + 10);
    // The match is case-sensitive, and a prefix longer than the text fails rather than reading
    // past it.
    EXPECT_EQ(ol_strmatchprefix(text, "version="), nullptr);
    EXPECT_EQ(ol_strmatchprefix(text, "Version=123"), nullptr);
    EXPECT_EQ(ol_strmatchprefix("", "V"), nullptr);
    EXPECT_EQ(ol_strmatchprefix_inline(text, "Ver"), text + 3);
}

TEST(OlMemmem, FindsTheFirstOccurrenceOnlyWhereTheWholeNeedleFits) {
    // sizeof would count 10 bytes with the terminator; the cases pass at most 9.
    const char haystack[] = "ab\0abcabc";  // 9 bytes searched; the NUL is an ordinary byte
    struct Case {
        unsigned length;
        const char* needle;
        unsigned needle_length;
        int expected_offset;  // -1: not found
    };
    const Case cases[] = {
        {9, "abc", 3, 3},   {9, "\0ab", 3, 2}, {9, "cabc", 4, 5},  // ends at the haystack's last byte
        {8, "cabc", 4, -1},                                        // the haystack is cut one byte short of it
        {3, "abcd", 4, -1},                                        // haystack shorter than the needle
        {9, "abd", 3, -1},  {9, "c", 1, 5},    {9, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + " needle length " + std::to_string(c.needle_length));
        void* found = ol_memmem_impl(haystack, c.length, c.needle, c.needle_length);
        if (c.expected_offset < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, haystack + c.expected_offset);
        }
    }
}

TEST(OlMemmem, ReadsNothingPastTheHaystack) {
    const char marker[] = "@@==Version==@1@";
    const unsigned marker_length = 16;
    std::string data = "xx@@==Version==@1";  // one byte short of a whole marker at the end
    // The block holds exactly the data, with no terminator, so any read past the haystack goes
    // beyond the allocation.
    char* block = new char[data.size()];
    memcpy(block, data.data(), data.size());
    EXPECT_EQ(ol_memmem_impl(block, static_cast<unsigned>(data.size()), marker, marker_length), nullptr);
    delete[] block;
}

}  // namespace

}  // namespace olstrfun_test
