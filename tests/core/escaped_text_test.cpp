// Names shown in one-line messages: control bytes and the backslash escaped,
// every other byte (those from 0x80 on included) as it is.
#include "core/escaped_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace escaped_text_test {
namespace {

// Each case pairs raw text with its shown form; the case name labels any failing comparison.
TEST(EscapedText, ControlBytesAndTheBackslashAreEscapedEveryOtherByteIsKept) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"an ordinary name", "/opt/x/support/en/updchk.html", "/opt/x/support/en/updchk.html"},
        {"line feed", "missing\nname", "missing\\nname"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"backslash", "C:\\dir\\n", "C:\\\\dir\\\\n"},
        {"escape sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"other control bytes and DEL", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"bytes of 0x80 and up: UTF-8 and others", "caf\xc3\xa9 \x80\xff", "caf\xc3\xa9 \x80\xff"},
        {"printable ASCII", " !\"'~", " !\"'~"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escaped_text(c.text.c_str()), c.shown) << c.name;
}

TEST(EscapedText, ACutLeavesNoPartOfAnEscapeAndTheResultIsTheWholeLength) {
    const char text[] = "ab\ncd";  // shown as "ab\\ncd": 6 bytes
    const struct {
        size_t size;
        std::string written;
    } cases[] = {
        {7, "ab\\ncd"}, {6, "ab\\nc"}, {5, "ab\\n"}, {4, "ab"}, {3, "ab"}, {1, ""},
    };
    for (const auto& c : cases) {
        // Filling with '#' shows which bytes were written: the byte at index size must stay '#',
        // and the terminator must land before it.
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        // The result is always the full shown length, 6, whatever the size; with size 5 "ab\\n"
        // takes 4 bytes plus the terminator, while with size 4 the two-byte escape and the
        // terminator do not both fit, so the whole escape is left out.
        EXPECT_EQ(escape_control_bytes(buffer, c.size, text), 6u) << c.size;
        EXPECT_EQ(std::string(buffer), c.written) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << c.size;
    }
    char untouched = '#';
    // Size 0 writes nothing, not even a terminator, yet still reports the length.
    EXPECT_EQ(escape_control_bytes(&untouched, 0, text), 6u);
    EXPECT_EQ(untouched, '#');
    char empty[2] = "#";
    // A null text counts as empty: it gives length 0 and writes just a terminator.
    EXPECT_EQ(escape_control_bytes(empty, sizeof empty, nullptr), 0u);
    EXPECT_EQ(std::string(empty), "");
}

}  // namespace
}  // namespace escaped_text_test
