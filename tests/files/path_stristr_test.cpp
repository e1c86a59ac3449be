// Case-insensitive substring search, bounded by the haystack's length.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "files/stristr.h"
#include "runtime_locale/utlocale.h"
#include "support/env_guard.h"

namespace {

// The haystack in a heap block of exactly its length, with no terminator, so a
// read past the length is caught by the address sanitizer.
struct ExactHaystack {
    explicit ExactHaystack(const std::string& text) : length(text.size()), bytes(new char[text.size()]) {
        memcpy(bytes.get(), text.data(), text.size());
    }
    long find(const char* needle, UTLocale* locale = nullptr) const {
        const char* found =
            stristr(bytes.get(), static_cast<unsigned>(length), needle, static_cast<unsigned>(strlen(needle)), locale);
        return found ? found - bytes.get() : -1;
    }
    size_t length;
    std::unique_ptr<char[]> bytes;
};

TEST(Stristr, FindsTheNeedleWhateverItsAsciiCase) {
    struct {
        const char* haystack;
        const char* needle;
        long expected;
    } const cases[] = {
        {"xxabcxx", "ABC", 2}, {"Hello World", "wORLD", 6}, {"abc", "abc", 0},     {"abc", "", 0},
        {"ab", "abc", -1},     {"abcab", "bca", 1},         {"aaab", "aab", 1},    {"", "", 0},
        {"xyz", "a", -1},      {"\xC4x", "\xE4X", -1},      {"\xC4x", "\xC4X", 0},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(ExactHaystack(tc.haystack).find(tc.needle), tc.expected) << tc.haystack << " / " << tc.needle;
    }
}

TEST(Stristr, NeverReadsPastTheHaystackLength) {
    EXPECT_EQ(ExactHaystack("xxab").find("abc"), -1);
    EXPECT_EQ(ExactHaystack("xxab").find("AB"), 2);
    const char* longer = "xxabcd";
    EXPECT_EQ(stristr(longer, 4, "abc", 3, nullptr), nullptr);
    EXPECT_EQ(stristr(longer, 5, "abc", 3, nullptr), longer + 2);
}

TEST(Stristr, StepsWholeCharactersOfTheLocalesCharacterSet) {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KVCHARSET", "Shift_JIS");
    UTLocale locale;
    // 0x95 starts a two-byte character, so 0x41 after it is a trail byte, not 'A'.
    EXPECT_EQ(ExactHaystack("\x95\x41").find("a", &locale), -1);
    EXPECT_EQ(ExactHaystack("\x95\x41").find("a"), 1);
    EXPECT_EQ(ExactHaystack("\x95\x5C"
                            "abc")
                  .find("ABC", &locale),
              2);
    // The needle's two bytes would run past the haystack's last byte.
    EXPECT_EQ(ExactHaystack("a\x95").find("\x95\x5C", &locale), -1);
    EXPECT_EQ(ExactHaystack("a\x95\x5C").find("\x95\x5C", &locale), 1);
}

TEST(Stristr, ANullTextFindsNothing) {
    EXPECT_EQ(stristr(nullptr, 3, "a", 1, nullptr), nullptr);
    EXPECT_EQ(stristr("abc", 3, nullptr, 0, nullptr), nullptr);
}

}  // namespace
