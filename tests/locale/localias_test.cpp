// The locale name from the environment and its canonical form through the alias table.
#include "locale/localias.h"

#include "support/env_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rows show that an exact, case-sensitive entry wins: "Ja_JP" and "JA_JP" each map to their
// own name. Only a name with no exact entry, such as "jA_jp", falls back to the first entry that
// matches ignoring case. A canonical name maps to itself.
TEST(LocaleAlias, ExactMatchesComeFirstThenTheFirstEntryIgnoringCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de_DE.ISO8859-1"},
        {"ja", "ja_JP.eucJP"},
        {"POSIX", "C"},
        {"posix", "C"},
        {"C", "C"},
        {"c", "C"},
        {"bg_BG.iso88595", "bg_BY.ISO8859-5"},  // the first of its two entries
        {"ja_JP", "ja_JP.eucJP"},
        {"Ja_JP", "Ja_JP.IBM-943"},
        {"JA_JP", "JA_JP.UTF-8"},
        {"jA_jp", "ja_JP.eucJP"},                // no exact match: the first entry ignoring case
        {"de_DE.ISO8859-1", "de_DE.ISO8859-1"},  // a canonical name maps to itself
        {"DE_de.iso8859-1", "de_DE.ISO8859-1"},
        {"zh_HK", "zh_HK.big5"},
        {"zh_CN.GB18030", "zh_CN.GB18030"},
        {"fran\xC3\xA7"
         "ais",
         "fr_FR.ISO8859-1"},
        {"universal.utf8@ucs4", "en_US.UTF-8"},
    };
    for (const auto& [name, canonical] : cases) {
        // The trace adds the name to any failure, which tells the rows of this loop apart.
        SCOPED_TRACE(name);
        EXPECT_STREQ(get_alias(name), canonical);
    }
}

// EXPECT_EQ compares pointers here, so each input must come back as the same pointer that was
// passed in. This holds for an unknown name, for an empty string and for nullptr.
TEST(LocaleAlias, AnUnknownNameIsGivenBackItself) {
    const char unknown[] = "xx_YY.nonsense";
    EXPECT_EQ(get_alias(unknown), unknown);
    const char empty[] = "";
    EXPECT_EQ(get_alias(empty), empty);
    EXPECT_EQ(get_alias(nullptr), nullptr);
}

// The result is 1 or 0. In these rows only English names that resolve to ISO8859-1 give 1: "en",
// "en_GB" and a differently cased "EN_xx" pass. A three-letter or one-letter region fails, and so
// do UTF-8, ISO8859-15 and other languages.
TEST(LocaleAlias, OnlyEnglishLatin1LocalesAreSupported) {
    const std::pair<const char*, unsigned> cases[] = {
        {"en_GB.ISO8859-1", 1},
        {"en_GB", 1},
        {"en", 1},
        {"EN_xx.iso8859-1", 1},
        {"en_US.UTF-8", 0},
        {"de_DE.ISO8859-1", 0},
        {"en_US.ISO8859-15", 0},
        {"C", 0},
        {"en_XXX.ISO8859-1", 0},
        {"en_X.ISO8859-1", 0},
        {"", 0},
    };
    for (const auto& [name, supported] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_locale_supported(name), supported);
    }
    EXPECT_EQ(is_locale_supported(nullptr), 0u);
}

struct LocaleVariables {
    // Each field is the value of one variable, and nullptr leaves that variable unset.
    const char* lc_all;  // nullptr: unset
    const char* lc_messages;
    const char* lc_ctype;
    const char* lang;
    // nullptr means get_unix_locale must return nullptr and leave the buffer as it was.
    const char* expected;  // nullptr: none set
};

TEST(UnixLocale, TheFirstSetOfLcAllLcMessagesLcCtypeAndLangWinsEvenWhenEmpty) {
    const LocaleVariables cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, "de_DE", "de_DE"},
        {nullptr, nullptr, "fr_FR", "de_DE", "fr_FR"},
        {nullptr, "ja", "fr_FR", "de_DE", "ja"},
        {"C", "ja", "fr_FR", "de_DE", "C"},
        {"", nullptr, nullptr, "de_DE.ISO8859-1", ""},
        {nullptr, "", "fr_FR", nullptr, ""},
    };
    for (const LocaleVariables& c : cases) {
        // A fresh guard is cleared for each row, so only that row's variables are set when
        // get_unix_locale runs.
        EnvGuard env;
        env.clear_locale_and_locations();
        const std::pair<const char*, const char*> variables[] = {
            {"LC_ALL", c.lc_all}, {"LC_MESSAGES", c.lc_messages}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}};
        for (const auto& [name, value] : variables) {
            if (value != nullptr) env.set(name, value);
        }
        // The "untouched" text lets the test see that nothing is written when no variable is set.
        char buffer[150] = "untouched";
        const char* name = get_unix_locale(buffer, sizeof buffer);
        if (c.expected == nullptr) {
            EXPECT_EQ(name, nullptr);
            EXPECT_STREQ(buffer, "untouched");
        } else {
            EXPECT_EQ(name, buffer);
            EXPECT_STREQ(buffer, c.expected);
        }
    }
}

// 200 characters into a 150-byte buffer leave 149 'x' characters plus the terminating NUL.
TEST(UnixLocale, AValueLongerThanTheBufferIsCut) {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("LANG", std::string(200, 'x'));
    char buffer[150];
    ASSERT_EQ(get_unix_locale(buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), std::string(149, 'x'));
}

}  // namespace
