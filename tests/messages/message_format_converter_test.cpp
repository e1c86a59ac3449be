// The formatters with a converter: string values of parameters without
// suffix or with "!s!" are converted into the output's character set under
// the given mutex, into the room left in the output.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "convert/csconv_holder.h"
#include "messages/utlangstring.h"
#include "support/builtin_locale.h"

namespace {

// Gathers the variadic values into a va_list and hands its address to VFormatMiscStr along with
// the converter and the mutex.
template <typename CharT>
unsigned format_converted(CharT* out, unsigned size, CharsetConverter& converter, lwp_mutex_t* mutex,
                          const CharT* format, ...) {
    va_list args;
    va_start(args, format);
    unsigned length = UTLangStringBase::VFormatMiscStr(out, size, format, &args, &converter, mutex);
    va_end(args);
    return length;
}

class ConvertingFormatter : public ::testing::Test {
protected:
    // The target set is given before the source set, as the expected outputs show: Latin-1 input
    // comes out as UTF-8.
    CharsetConverter latin1_to_utf8{&locale_without_icu(), row("UTF-8"), row("ISO-8859-1")};
    lwp_mutex_t mutex;
};

TEST_F(ConvertingFormatter, ConvertsPlainAndSStringsButNotAtStringsOrNumbers) {
    char out[64];
    // Plain and !s! strings are converted, 3 bytes to 5 and 1 to 2, while the !at! string and the
    // !c! value stay one byte each: 5 + 2 + 1 + 1 plus three separators = 12.
    EXPECT_EQ(format_converted(out, sizeof out, latin1_to_utf8, &mutex, "%1|%2!s!|%3!at!|%4!c!", "\xE9t\xE9", "\xFC",
                               "\xE9", 0xE9),
              12u);
    EXPECT_STREQ(out, "\xC3\xA9t\xC3\xA9|\xC3\xBC|\xE9|\xE9");
}

TEST_F(ConvertingFormatter, ConvertedValueFillsTheRoomLeftAndStaysTerminated) {
    char out[8];
    std::memset(out, '#', sizeof out);
    // Size 5 leaves 3 bytes after "<" and the terminator, so the conversion fills those 3 and ">"
    // is dropped; out[5] keeps its '#'.
    EXPECT_EQ(format_converted(out, 5, latin1_to_utf8, &mutex, "<%1>", "\xE9\xE9"), 4u);
    EXPECT_STREQ(out, "<\xC3\xA9\xC3");
    EXPECT_EQ(out[5], '#');
}

TEST_F(ConvertingFormatter, MutexIsReleasedAfterEachConversion) {
    char out[16];
    format_converted(out, sizeof out, latin1_to_utf8, &mutex, "%1 %2", "a", "b");
    // trylock succeeds only on an unlocked mutex; the unlock then releases the lock it just took.
    ASSERT_EQ(pthread_mutex_trylock(&mutex.native), 0);
    pthread_mutex_unlock(&mutex.native);
}

TEST_F(ConvertingFormatter, ArrayAndBlockStringsAreConvertedToo) {
    const char* strings[] = {"\xE9"};
    char out[16];
    UTLangStringBase::ArrayFormatMiscStr(out, sizeof out, "[%1]", strings, &latin1_to_utf8, &mutex);
    EXPECT_STREQ(out, "[\xC3\xA9]");
    // A block length of 3 stops before any trailing NUL, giving the strings "a" and the one byte
    // after the NUL.
    UTLangStringBase::SQLFormatMiscStr(out, sizeof out, "[%2]", "a\0\xFC", 3, &latin1_to_utf8, &mutex);
    EXPECT_STREQ(out, "[\xC3\xBC]");
}

TEST(IdentityConverterFormatter, StringsAreCopiedUnchanged) {
    // Null rows give a converter that copies bytes as they are, and a null mutex is accepted.
    CharsetConverter identity{&locale_without_icu(), nullptr, nullptr};
    char out[16];
    EXPECT_EQ(format_converted(out, sizeof out, identity, nullptr, "[%1]", "\xE9"), 3u);
    EXPECT_STREQ(out, "[\xE9]");
}

TEST(Utf16ConvertingFormatter, ConvertedTextIsPlacedUnitForUnit) {
    CharsetConverter latin1_to_utf16{&locale_without_icu(), row("UTF-16LE"), row("ISO-8859-1")};
    char16_t out[16];
    // Size is given in bytes, 32 here, while the result counts two-byte units: 1 + 3 + 1 = 5.
    EXPECT_EQ(format_converted(out, sizeof out, latin1_to_utf16, nullptr, u"[%1]", "\xE9t\xE9"), 5u);
    EXPECT_EQ(std::u16string(out), u"[\u00e9t\u00e9]");
}

TEST(Utf16ConvertingFormatter, Utf16ArgumentsAreMeasuredInTwoByteUnits) {
    CharsetConverter utf16_to_utf8{&locale_without_icu(), row("UTF-8"), row("UTF-16LE")};
    char out[16];
    // The argument is read as two-byte units because the source set is UTF-16LE; its two units
    // become 3 UTF-8 bytes, so 1 + 3 + 1 = 5.
    EXPECT_EQ(format_converted(out, sizeof out, utf16_to_utf8, nullptr, "[%1]", u"A\u00e9"), 5u);
    EXPECT_STREQ(out, "[A\xC3\xA9]");
}

TEST(WideConvertingFormatter, KeepsWholeWideCharactersOfTheConversionOnly) {
    CharsetConverter latin1_to_utf16{&locale_without_icu(), row("UTF-16LE"), row("ISO-8859-1")};
    wchar_t out[8];
    std::memset(out, 0x55, sizeof out);
    // The 6 converted bytes of "ABC" fill one four-byte wchar_t, read as 0x00420041, and the 2
    // bytes left over make no whole character, so they are dropped.
    EXPECT_EQ(format_converted(out, sizeof out, latin1_to_utf16, nullptr, L"[%1]", "ABC"), 3u);
    EXPECT_EQ(out[0], L'[');
    EXPECT_EQ(out[1], static_cast<wchar_t>(0x00420041));
    EXPECT_EQ(out[2], L']');
    EXPECT_EQ(out[3], L'\0');
}

}  // namespace
