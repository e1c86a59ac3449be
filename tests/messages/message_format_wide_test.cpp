// The wide (wchar_t) and UTF-16 (char16_t) formatters: the narrow algorithm
// over their code units, with sizes given in bytes.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "messages/utlangstring.h"

namespace {

// Passes no converter and no mutex; size is given in bytes, while the result counts code units.
template <typename CharT>
unsigned format_into(CharT* out, unsigned size, const CharT* format, ...) {
    va_list args;
    va_start(args, format);
    unsigned length = UTLangStringBase::VFormatMiscStr(out, size, format, &args, nullptr, nullptr);
    va_end(args);
    return length;
}

TEST(WideMessageFormatter, PlacesWideStringsNumbersAndCharacters) {
    wchar_t out[64];
    EXPECT_EQ(format_into(out, sizeof out, L"%3!c!%2 of %1!d! %4!8x! %5", -5, L"w\u00e9", 0xE9, 255,
                          static_cast<const wchar_t*>(nullptr)),
              22u);
    EXPECT_EQ(std::wstring(out), L"\u00e9w\u00e9 of -5 000000ff ???");
}

TEST(Utf16MessageFormatter, PlacesUtf16StringsAndNumbers) {
    char16_t out[64];
    // The one-unit string, one unit for %, a space and 20 digits make 23.
    EXPECT_EQ(format_into(out, sizeof out, u"%2%% %1!llu!", UINT64_MAX, u"\u20ac"), 23u);
    EXPECT_EQ(std::u16string(out), u"\u20ac% 18446744073709551615");
}

TEST(WideMessageFormatter, SizeCountsBytesAndDropsAPartialCharacter) {
    wchar_t out[4];
    std::memset(out, 0x55, sizeof out);
    // 15 bytes hold 3 whole wchar_t, one of them for the terminator, so 2 characters fit and
    // out[3] is untouched; 3 bytes hold no whole wchar_t, so nothing is written.
    EXPECT_EQ(format_into(out, 3 * sizeof(wchar_t) + 3, L"abcdef"), 2u);
    EXPECT_EQ(std::wstring(out), L"ab");
    EXPECT_EQ(out[3], static_cast<wchar_t>(0x55555555));
    EXPECT_EQ(format_into(out, sizeof(wchar_t) - 1, L"abcdef"), 0u);
    EXPECT_EQ(out[0], L'a');
}

TEST(Utf16MessageFormatter, SizeCountsBytesInTwoByteUnits) {
    char16_t out[4];
    std::memset(out, 0x55, sizeof out);
    // 7 bytes give 3 whole units: 2 characters and the terminator.
    EXPECT_EQ(format_into(out, 7, u"abcdef"), 2u);
    EXPECT_EQ(std::u16string(out), u"ab");
    EXPECT_EQ(out[3], static_cast<char16_t>(0x5555));
}

}  // namespace
