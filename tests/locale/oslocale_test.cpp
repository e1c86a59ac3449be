// The user's character set, language and default collation from the environment.
#include "locale/all_label_kinds.h"
#include "locale/utlocale_base.h"

#include "support/env_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each helper turns a table row into its label, or into "(none)" for nullptr, so EXPECT_EQ
// compares readable strings and a missing row shows up in the failure message. For a character set
// the label comes from its IANA label row.
std::string charset_name(const CharsetInfo* row) { return row == nullptr ? "(none)" : row->iana_label->label; }

std::string language_name(const LanguageInfo* row) { return row == nullptr ? "(none)" : row->label; }

std::string collation_name(const CollationInfo* row) { return row == nullptr ? "(none)" : row->label; }

// An environment holding exactly the given variables among those that decide the locale.
class LocaleEnvironment {
public:
    // The environment is cleared before the given variables are set, so variables set in one test
    // cannot reach another.
    LocaleEnvironment(std::initializer_list<std::pair<const char*, std::string>> variables) {
        env_.clear_locale_and_locations();
        for (const auto& [name, value] : variables)
            env_.set(name, value);
    }

private:
    // The guard is held as a member, so the variables stay set for the lifetime of the
    // LocaleEnvironment.
    EnvGuard env_;
};

struct LocaleNameCase {
    const char* lang;
    const char* charset;
    const char* language;
};

// Only LANG is set in these rows. The character set comes from the part of the aliased name after
// '.', with any '@' modifier dropped. With no '.', an empty set name or an unknown set, it falls
// back to ISO_8859-1:1987. The language follows the leading letters and a region long enough to
// count, so "zh_T" gives chinese where "zh_TW" gives tchinese. Unknown names give us_english.
TEST(OSLocale, CharacterSetAndLanguageComeFromTheAliasedLocaleName) {
    const LocaleNameCase cases[] = {
        {"de", "ISO_8859-1:1987", "german"},
        {"de_DE.ISO8859-1", "ISO_8859-1:1987", "german"},
        {"ja", "Extended_UNIX_Code_Packed_Format_for_Japanese", "japanese"},
        {"zh_TW.big5", "Big5", "tchinese"},
        {"zh_HK", "Big5", "tchinese"},
        {"zh_HK.big5hkscs", "Big5-HKSCS", "tchinese"},
        {"ZH-tw", "ISO_8859-1:1987", "tchinese"},  // no '.': Latin-1
        {"zh_CN.GB18030", "GB18030", "chinese"},
        {"zh", "GB2312", "chinese"},
        {"zh_T", "ISO_8859-1:1987", "chinese"},  // too short for a region
        {"C", "ISO_8859-1:1987", "us_english"},
        {"POSIX", "ISO_8859-1:1987", "us_english"},
        {"en_US.UTF-8", "UTF-8", "us_english"},
        {"fr_FR.ISO8859-15", "ISO-8859-15", "french"},
        {"ko", "EUC-KR", "korean"},
        {"ru_RU.KOI8-R", "KOI8-R", "russian"},
        {"de_DE.ISO-8859-15@euro", "ISO-8859-15", "german"},  // the modifier is not part of the set
        {"sr_RS.UTF-8@latin", "UTF-8", "us_english"},
        {"de_DE@euro", "ISO-8859-15", "german"},           // aliased to de_DE.ISO8859-15
        {"en_US.@euro", "ISO_8859-1:1987", "us_english"},  // an empty set name
        {"xx_YY.nonsense", "ISO_8859-1:1987", "us_english"},
        {"d", "ISO_8859-1:1987", "us_english"},
        {"", "ISO_8859-1:1987", "us_english"},
    };
    for (const LocaleNameCase& c : cases) {
        SCOPED_TRACE(c.lang);
        LocaleEnvironment env{{"LANG", c.lang}};
        // Passing 1 lets KVCHARSET and KVLANG take part, but they are cleared here, so only the
        // locale name decides.
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), c.charset);
        EXPECT_EQ(language_name(UTLocaleBase::FindOSLanguage(1)), c.language);
    }
}

// A set but empty LC_ALL hides LANG, just as get_unix_locale treats it, so the defaults come back
// instead of German.
TEST(OSLocale, AnEmptyLcAllWinsOverLang) {
    LocaleEnvironment env{{"LC_ALL", ""}, {"LANG", "de_DE.ISO8859-1"}};
    EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "ISO_8859-1:1987");
    EXPECT_EQ(language_name(UTLocaleBase::FindOSLanguage(1)), "us_english");
}

// With nothing set, the three lookups give Latin-1, us_english and the collation ISO1LATIN1.
TEST(OSLocale, NoLocaleVariableGivesLatin1AndEnglish) {
    LocaleEnvironment env{};
    EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "ISO_8859-1:1987");
    EXPECT_EQ(language_name(UTLocaleBase::FindOSLanguage(1)), "us_english");
    EXPECT_EQ(collation_name(UTLocaleBase::FindOSCollation()), "ISO1LATIN1");
}

// With argument 1, KVCHARSET is read before the locale name. With 0 it is ignored and LANG
// decides.
TEST(OSLocale, KvcharsetDecidesTheCharacterSetOnlyWhenTheEnvironmentIsConsulted) {
    {
        LocaleEnvironment env{{"KVCHARSET", "utf8"}, {"LANG", "ja"}};
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "UTF-8");
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(0)), "Extended_UNIX_Code_Packed_Format_for_Japanese");
    }
    {
        // Set but empty: the locale name is not consulted.
        LocaleEnvironment env{{"KVCHARSET", ""}, {"LANG", "ja"}};
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "ISO_8859-1:1987");
    }
    {
        // An unknown KVCHARSET label does not fall through to LANG's UTF-8. It gives the Latin-1
        // default.
        LocaleEnvironment env{{"KVCHARSET", "no-such-set"}, {"LANG", "en_US.UTF-8"}};
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "ISO_8859-1:1987");
    }
}

// 144 spaces plus "utf8" make 148 characters, which fit in 149 characters plus NUL. The leading
// spaces do not stop the match.
TEST(OSLocale, KvcharsetIsReadIntoA150ByteBuffer) {
    {
        LocaleEnvironment env{{"KVCHARSET", std::string(144, ' ') + "utf8"}};
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "UTF-8");
    }
    {
        // Cut to 149 characters: only "u" of the label is left.
        LocaleEnvironment env{{"KVCHARSET", std::string(148, ' ') + "utf8"}};
        EXPECT_EQ(charset_name(UTLocaleBase::FindOSCharset(1)), "ISO_8859-1:1987");
    }
}

// KVLANG matches language labels and some other names ("FR", "tradchin"). "fr_FR" and an empty
// value give us_english rather than falling back to LANG's german. With argument 0, LANG alone
// decides.
TEST(OSLocale, KvlangDecidesTheLanguageOnlyWhenTheEnvironmentIsConsulted) {
    const std::pair<const char*, const char*> cases[] = {
        {"french", "french"}, {"FR", "french"}, {"tradchin", "tchinese"}, {"fr_FR", "us_english"}, {"", "us_english"},
    };
    for (const auto& [kvlang, language] : cases) {
        SCOPED_TRACE(kvlang);
        LocaleEnvironment env{{"KVLANG", kvlang}, {"LANG", "de"}};
        EXPECT_EQ(language_name(UTLocaleBase::FindOSLanguage(1)), language);
        EXPECT_EQ(language_name(UTLocaleBase::FindOSLanguage(0)), "german");
    }
}

struct CollationCase {
    std::vector<std::pair<const char*, std::string>> variables;
    const char* collation;
};

// The collation follows the character set and the language. If the language has no collation for
// that set, the English one for the set is used. If the set has none at all, as for UTF-16LE or
// macintosh, ISO1LATIN1 is used.
TEST(OSLocale, DefaultCollationFallsBackToEnglishThenLatin1) {
    const CollationCase cases[] = {
        {{{"LANG", "ja"}}, "EUC_JAPAN"},
        {{{"LANG", "C"}}, "ISO1LATIN1"},
        {{{"LANG", "en_US.UTF-8"}}, "UTF8BIN"},
        {{{"KVCHARSET", "windows-1252"}, {"KVLANG", "french"}}, "1252LATIN1"},
        {{{"KVCHARSET", "windows-1250"}, {"KVLANG", "polish"}}, "1250POL"},
        {{{"KVCHARSET", "windows-1250"}, {"KVLANG", "german"}}, "1250LATIN2"},  // the English default
        {{{"KVCHARSET", "GB18030"}, {"KVLANG", "chinese"}}, "936ZHO"},
        {{{"KVCHARSET", "UTF-16LE"}, {"KVLANG", "german"}}, "ISO1LATIN1"},  // no collation of its own
        {{{"KVCHARSET", "macintosh"}}, "ISO1LATIN1"},
    };
    for (const CollationCase& c : cases) {
        // The collation names the row in the trace, because each row may set several variables.
        SCOPED_TRACE(c.collation);
        // A plain guard is used here because the variables come as a vector, not an initializer
        // list.
        EnvGuard env;
        env.clear_locale_and_locations();
        for (const auto& [name, value] : c.variables)
            env.set(name, value);
        EXPECT_EQ(collation_name(UTLocaleBase::FindOSCollation()), c.collation);
    }
}

TEST(OSLocale, FindCollationDetectsOnlyWhatIsNotGiven) {
    LocaleEnvironment env{{"LANG", "ja"}};
    const CharsetInfo* windows_1250 = UTLocaleBase::GetCharsetInfoFromLabel("windows-1250", ALL_KINDS);
    const CharsetInfo* utf16 = UTLocaleBase::GetCharsetInfoFromLabel("UTF-16LE", ALL_KINDS);
    const LanguageInfo* polish = UTLocaleBase::GetLanguageInfoFromLabel("polish");
    // Null arguments are found from the environment: LANG=ja gives the Japanese set and language.
    EXPECT_EQ(collation_name(UTLocaleBase::FindCollation(nullptr, nullptr)), "EUC_JAPAN");
    EXPECT_EQ(collation_name(UTLocaleBase::FindCollation(windows_1250, polish)), "1250POL");
    EXPECT_EQ(collation_name(UTLocaleBase::FindCollation(windows_1250, nullptr)),
              "1250LATIN2");                                                               // Japanese: English default
    // The detected Japanese set has no Polish collation, so the English default for that set,
    // EUC_JAPAN, is used.
    EXPECT_EQ(collation_name(UTLocaleBase::FindCollation(nullptr, polish)), "EUC_JAPAN");  // no Polish one: English
    // Unlike FindOSCollation, which gave ISO1LATIN1 for UTF-16LE, explicit arguments with no
    // matching collation give no row.
    EXPECT_EQ(collation_name(UTLocaleBase::FindCollation(utf16, polish)), "(none)");
}

}  // namespace
