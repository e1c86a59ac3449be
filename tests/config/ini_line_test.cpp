/*
 * Tests the line-level INI helpers on writable copies of single lines. section_name finds a
 * header's name, find_value splits an entry at its first '=' and trims both sides, and trim_space
 * strips surrounding white space. Only ASCII space, tab, CR, LF, VT and FF count as space; 0xA0
 * and the other bytes above 0x7F never do.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/text/ini_line.h"

namespace {

// A writable copy of text in a buffer of exactly its size and NUL, so that the
// address sanitizer sees any read before or after it.
std::vector<char> line_of(const std::string& text) {
    // Copying size + 1 bytes from c_str brings the terminating NUL along, so the vector ends
    // exactly at it.
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

struct HeaderCase {
    const char* line;
    const char* name;  // NULL: not a header
};

TEST(IniLine, SectionNameCutsTheNameBetweenTheBracketsOfAHeader) {
    // The name runs from the first '[' to the last ']', so "[a]b]" gives "a]b" and "[[x]]" gives
    // "[x]". Space may surround the brackets, but anything else outside them, such as "=5" or
    // 0xA0, means the line is not a header.
    const HeaderCase cases[] = {
        {"[Sec]", "Sec"},     {"  [Sec]  ", "Sec"}, {"\t[Sec]\r\v\f", "Sec"},
        {"[ a b ]", " a b "}, {"[]", ""},           {"[ ]", " "},
        {"[a]b]", "a]b"},     {"[[x]]", "[x]"},     {"[\xff\xfe]", "\xff\xfe"},
        {"[a] x", nullptr},   {"[x]=5", nullptr},   {"[", nullptr},
        {"  [   ", nullptr},  {"[Sec", nullptr},    {"Sec]", nullptr},
        {"x[Sec]", nullptr},  {"]", nullptr},       {"", nullptr},
        {"   ", nullptr},     {"[s]\xa0", nullptr},
    };
    for (const HeaderCase& c : cases) {
        std::vector<char> line = line_of(c.line);
        const char* name = section_name(line.data());
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.line;
            // A line that is not a header is not written to, so the buffer still reads as the
            // original text.
            EXPECT_STREQ(line.data(), c.line) << "a line that is no header stays untouched";
        } else {
            ASSERT_NE(name, nullptr) << c.line;
            EXPECT_STREQ(name, c.name) << c.line;
            // The returned name points into the line buffer itself, not into a copy.
            EXPECT_GE(name, line.data());
            EXPECT_LT(name, line.data() + line.size());
        }
    }
}

struct EntryCase {
    const char* line;
    unsigned char is_entry;
    const char* key;
    const char* value;
};

TEST(IniLine, FindValueSplitsAtTheFirstEqualsAndTrimsKeyAndValue) {
    // Only the first '=' splits the line, so "k==v" gives the value "=v" and "a b = c = d " gives
    // "c = d". A key that is empty after trimming, or a line with no '=', gives 0.
    const EntryCase cases[] = {
        {"a=b", 1, "a", "b"},
        {"  key  =  some value  ", 1, "key", "some value"},
        {"k==v", 1, "k", "=v"},
        {"k=", 1, "k", ""},
        {"k=   ", 1, "k", ""},
        {"\tk\v=\fv\r", 1, "k", "v"},
        {"[x]=5", 1, "[x]", "5"},
        {";k=v", 1, ";k", "v"},
        {"a b = c = d ", 1, "a b", "c = d"},
        {"\x80k\xc3=\xa0v\xa0", 1, "\x80k\xc3", "\xa0v\xa0"},
        {"=v", 0, nullptr, nullptr},
        {"   =v", 0, nullptr, nullptr},
        {"=", 0, nullptr, nullptr},
        {"no equals", 0, nullptr, nullptr},
        {"", 0, nullptr, nullptr},
    };
    for (const EntryCase& c : cases) {
        std::vector<char> line = line_of(c.line);
        char* key = nullptr;
        char* value = nullptr;
        ASSERT_EQ(find_value(line.data(), &key, &value), c.is_entry) << c.line;
        if (c.is_entry == 1) {
            EXPECT_STREQ(key, c.key) << c.line;
            EXPECT_STREQ(value, c.value) << c.line;
        }
    }
}

struct TrimCase {
    const char* text;
    const char* trimmed;
    const char* buffer_after;  // the whole buffer up to its first NUL afterwards
};

TEST(IniLine, TrimSpaceCutsTrailingSpaceAndSkipsLeadingSpace) {
    // Trailing space is cut by a NUL written into the buffer, while leading space stays in the
    // buffer and is only skipped by the returned pointer. An all-space text therefore trims to ""
    // but leaves the spaces in the buffer.
    const TrimCase cases[] = {
        {"  a b  ", "a b", "  a b"}, {"\t\n\v\f\r x \r\n", "x", "\t\n\v\f\r x"}, {"x", "x", "x"}, {"", "", ""},
        {"    ", "", "    "},        {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},
    };
    for (const TrimCase& c : cases) {
        std::vector<char> text = line_of(c.text);
        const char* trimmed = trim_space(text.data());
        EXPECT_STREQ(trimmed, c.trimmed) << c.text;
        EXPECT_STREQ(text.data(), c.buffer_after) << c.text;
    }
}

}  // namespace
