/*
 * These tests check UTCollationTailoring. Set parses semicolon-separated key=value texts into
 * case, accent and punctuation sensitivity, a sort type and a locale. It merges them into the
 * values already held and sets or clears a validity flag. The getters write the values back as an
 * ICU locale string and two option texts, which stay cached under TAILORING_STRINGS_CACHED until a
 * value changes. Fields takes a snapshot of the five getters so that one EXPECT_EQ checks them
 * all. The tests also cover a respect-only mode that lasts until initialize, and the free
 * functions that name enum values and sort types.
 */
#include "locale/utcolltailoring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A default tailoring writes the three sensitivities in its complete options. Locale and SortType
// are added only when they are set.
const char DEFAULT_OPTIONS[] = "CaseSensitivity=Ignore;AccentSensitivity=Ignore;PunctuationSensitivity=Primary";

// A snapshot of a tailoring's five observable values, compared as one unit.
struct Fields {
    a_case_sensitivity case_value;
    an_accent_sensitivity accent;
    a_punctuation_sensitivity punctuation;
    a_sort_type sort_type;
    std::string locale;
};

Fields fields_of(const UTCollationTailoring& t) {
    return {t.GetCaseSensitivity(), t.GetAccentSensitivity(), t.GetPunctuationSensitivity(), t.GetSortType(),
            t.GetLocale()};
}

// EXPECT_EQ on Fields needs this operator, and it compares all five members.
bool operator==(const Fields& a, const Fields& b) {
    return a.case_value == b.case_value && a.accent == b.accent && a.punctuation == b.punctuation &&
           a.sort_type == b.sort_type && a.locale == b.locale;
}

// GoogleTest finds PrintTo by argument-dependent lookup and uses it in failure messages. The
// sensitivities are printed as characters, matching the character literals used to build values at
// 524.
void PrintTo(const Fields& f, std::ostream* os) {
    *os << "case '" << static_cast<char>(f.case_value) << "' accent '" << static_cast<char>(f.accent)
        << "' punctuation '" << static_cast<char>(f.punctuation) << "' sort " << f.sort_type << " locale \"" << f.locale
        << "\"";
}

// These are the values of a default-constructed tailoring, as checked at 438.
const Fields DEFAULTS{CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_NONE, ""};

// Each helper changes one sensitivity and keeps the other values at DEFAULTS. So
// with_accent(ACCENT_IGNORE) equals DEFAULTS.
Fields with_case(a_case_sensitivity c) { return {c, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_NONE, ""}; }
Fields with_accent(an_accent_sensitivity a) { return {CASE_IGNORE, a, PUNCTUATION_PRIMARY, SORT_TYPE_NONE, ""}; }
Fields with_punctuation(a_punctuation_sensitivity p) { return {CASE_IGNORE, ACCENT_IGNORE, p, SORT_TYPE_NONE, ""}; }

// respect_only is passed to Set, and accepted is its expected return value.
struct SetCase {
    const char* text;
    unsigned respect_only;
    unsigned accepted;
    Fields fields;  // after Set on a default tailoring
};

// Keys accept several spellings and ignore case, and so do most values. "Aa" and "aA" are read
// exactly, so "AA" and "aa" are rejected. "yes", "true" and "on" mean UpperFirst or Respect, while
// "off", "no" and "0" mean Ignore. A later Locale replaces an earlier one, and quotes are removed
// but inner spaces are kept. An unknown key, a missing '=', an unclosed quote or a bad value
// leaves every field at its default. With respect_only 1, only case on/off values are accepted.
TEST(CollationTailoringSet, OptionTextsSetTheirFieldsOrAreRejected) {
    const SetCase cases[] = {
        {"", 0, 1, DEFAULTS},
        {nullptr, 0, 1, DEFAULTS},
        {"case=upperfirst", 0, 1, with_case(CASE_UPPER_FIRST)},
        {"Case=CapsFirst", 0, 1, with_case(CASE_UPPER_FIRST)},
        {"Case=Aa", 0, 1, with_case(CASE_UPPER_FIRST)},
        {"Case=AA", 0, 0, DEFAULTS},
        {"Case=aa", 0, 0, DEFAULTS},
        {"CaseSensitive=aA", 0, 1, with_case(CASE_LOWER_FIRST)},
        {"CASESENSITIVITY=lowerFIRST", 0, 1, with_case(CASE_LOWER_FIRST)},
        {"CaseSensitivity=yes", 0, 1, with_case(CASE_UPPER_FIRST)},
        {"CaseSensitivity=TRUE", 0, 1, with_case(CASE_UPPER_FIRST)},
        {"CaseSensitivity=Off", 0, 1, with_case(CASE_IGNORE)},
        {"CaseSensitivity=maybe", 0, 0, DEFAULTS},
        {"AccentSensitivity=f", 0, 1, with_accent(ACCENT_FRENCH)},
        {"AccentSensitive=FRENCH", 0, 1, with_accent(ACCENT_FRENCH)},
        {"Accent=on", 0, 1, with_accent(ACCENT_RESPECT)},
        {"Accent=0", 0, 1, with_accent(ACCENT_IGNORE)},
        {"Accent=maybe", 0, 0, DEFAULTS},
        {"Punct=q", 0, 0, DEFAULTS},
        {"Punct=off", 0, 1, with_punctuation(PUNCTUATION_IGNORE)},
        {"PunctuationSensitive=primary", 0, 1, with_punctuation(PUNCTUATION_PRIMARY)},
        {"PunctuationSensitivity=yes", 0, 0, DEFAULTS},
        {"SortType=PINYIN", 0, 1, {CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_PINYIN, ""}},
        {"SortType=gb2312han", 0, 1, {CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_GB2312HAN, ""}},
        {"SortType=dictionary", 0, 0, DEFAULTS},
        {"Locale=de;Locale=fr", 0, 1, {CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_NONE, "fr"}},
        {"Locale=' de '", 0, 1, {CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_NONE, " de "}},
        {"Locale=", 0, 1, DEFAULTS},
        {"Colour=red", 0, 0, DEFAULTS},
        {"CaseSensitivity", 0, 0, DEFAULTS},
        {"Locale='de", 0, 0, DEFAULTS},
        {"Locale=de;Case=maybe", 0, 0, DEFAULTS},
        {"CaseSensitivity=UpperFirst;AccentSensitivity=Respect;PunctuationSensitivity=Quaternary",
         0,
         1,
         {CASE_UPPER_FIRST, ACCENT_RESPECT, PUNCTUATION_QUATERNARY, SORT_TYPE_NONE, ""}},
        // Rejected after the fields before the check were assigned.
        {"PunctuationSensitivity=Quaternary", 0, 0, with_punctuation(PUNCTUATION_QUATERNARY)},
        {"Case=Aa;Punct=Quaternary;SortType=posix",
         0,
         0,
         {CASE_UPPER_FIRST, ACCENT_IGNORE, PUNCTUATION_QUATERNARY, SORT_TYPE_NONE, ""}},
        {"CaseSensitivity=Respect", 1, 1, with_case(CASE_UPPER_FIRST)},
        {"Case=no", 1, 1, with_case(CASE_IGNORE)},
        {"Case=yes", 1, 1, with_case(CASE_UPPER_FIRST)},
        {"CaseSensitivity=UpperFirst", 1, 0, DEFAULTS},
        {"Locale=de", 1, 0, DEFAULTS},
        {"Accent=yes", 1, 0, DEFAULTS},
        {"Punct=off", 1, 0, DEFAULTS},
        {"SortType=posix", 1, 0, DEFAULTS},
        {"", 1, 1, DEFAULTS},
    };
    for (const SetCase& c : cases) {
        // The trace shows "(null)" for a null text, because a null pointer cannot go into a
        // std::string.
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " respect_only " + std::to_string(c.respect_only));
        UTCollationTailoring tailoring;
        EXPECT_EQ(c.accepted, tailoring.Set(c.text, c.respect_only));
        EXPECT_EQ(c.accepted == 1, tailoring.is_valid());
        EXPECT_EQ(c.respect_only == 1, tailoring.is_respect_only());
        EXPECT_EQ(c.fields, fields_of(tailoring));
    }
}

// Set merges into what earlier calls left. A rejected call clears validity but keeps the merged
// fields: Locale=fr from the same text is not taken. A later empty text makes the tailoring valid
// again and changes nothing.
TEST(CollationTailoringSet, MergesIntoEarlierOptionsAndRejectionKeepsThem) {
    UTCollationTailoring tailoring;
    ASSERT_EQ(1u, tailoring.Set("Locale=de;Case=LowerFirst;SortType=stroke", 0));
    ASSERT_EQ(1u, tailoring.Set("Accent=French", 0));
    const Fields merged{CASE_LOWER_FIRST, ACCENT_FRENCH, PUNCTUATION_PRIMARY, SORT_TYPE_STROKE, "de"};
    EXPECT_EQ(merged, fields_of(tailoring));

    EXPECT_EQ(0u, tailoring.Set("Locale=fr;Nope=1", 0));
    EXPECT_FALSE(tailoring.is_valid());
    EXPECT_EQ(merged, fields_of(tailoring));

    EXPECT_EQ(1u, tailoring.Set("", 0));
    EXPECT_TRUE(tailoring.is_valid());
    EXPECT_EQ(merged, fields_of(tailoring));
}

TEST(CollationTailoringSet, QuaternaryCheckSeesEarlierCaseAndAccent) {
    UTCollationTailoring tailoring(CASE_UPPER_FIRST);
    EXPECT_EQ(1u, tailoring.Set("Punct=Quaternary", 0));
    EXPECT_EQ(0u, tailoring.Set("Accent=off", 0)) << "quaternary punctuation with accents ignored";
}

// After a respect-only Set, a later Set with 0 neither clears the flag nor changes how the case is
// written: LowerFirst still shows as "Respect". Only initialize resets the flag, the validity and
// the fields.
TEST(CollationTailoringSet, RespectOnlyBitStaysUntilInitialize) {
    UTCollationTailoring tailoring;
    ASSERT_EQ(1u, tailoring.Set("Case=yes", 1));
    EXPECT_EQ("CaseSensitivity=Respect;AccentSensitivity=Ignore;PunctuationSensitivity=Primary",
              std::string(tailoring.GetCompleteTailoringOptions()));
    ASSERT_EQ(1u, tailoring.Set("Case=LowerFirst", 0));
    EXPECT_TRUE(tailoring.is_respect_only());
    EXPECT_EQ("CaseSensitivity=Respect;AccentSensitivity=Ignore;PunctuationSensitivity=Primary",
              std::string(tailoring.GetCompleteTailoringOptions()));
    tailoring.initialize();
    EXPECT_FALSE(tailoring.is_respect_only());
    EXPECT_FALSE(tailoring.is_valid());
    EXPECT_EQ(DEFAULTS, fields_of(tailoring));
    EXPECT_EQ(std::string(DEFAULT_OPTIONS), tailoring.GetCompleteTailoringOptions());
}

// The default constructor starts with flags 0, so the texts are not yet cached. The three-argument
// constructor does not make the tailoring valid. The one-argument form gives accents Ignore when
// case is ignored and Respect otherwise. The text constructor behaves like Set, and a copy carries
// the fields into its ICU locale.
TEST(CollationTailoringConstruction, ConstructorsSetTheirValues) {
    UTCollationTailoring plain;
    EXPECT_EQ(DEFAULTS, fields_of(plain));
    EXPECT_EQ(0u, plain.GetFlags());

    UTCollationTailoring three(CASE_LOWER_FIRST, ACCENT_FRENCH, PUNCTUATION_IGNORE);
    EXPECT_EQ((Fields{CASE_LOWER_FIRST, ACCENT_FRENCH, PUNCTUATION_IGNORE, SORT_TYPE_NONE, ""}), fields_of(three));
    EXPECT_FALSE(three.is_valid());

    EXPECT_EQ(with_accent(ACCENT_IGNORE), fields_of(UTCollationTailoring(CASE_IGNORE)));
    EXPECT_EQ((Fields{CASE_UPPER_FIRST, ACCENT_RESPECT, PUNCTUATION_PRIMARY, SORT_TYPE_NONE, ""}),
              fields_of(UTCollationTailoring(CASE_UPPER_FIRST)));

    UTCollationTailoring from_text("Locale=sv;SortType=standard");
    EXPECT_TRUE(from_text.is_valid());
    EXPECT_EQ((Fields{CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, SORT_TYPE_STANDARD, "sv"}),
              fields_of(from_text));
    EXPECT_FALSE(UTCollationTailoring("Case=maybe").is_valid());

    const UTCollationTailoring copy = from_text;
    EXPECT_EQ(fields_of(from_text), fields_of(copy));
    EXPECT_STREQ("sv@collation=standard", copy.GetICULocale());
}

// The ICU locale is the locale, when set, plus "@collation=" and the lower-case sort name. The
// sensitivities never appear in it. The tailoring options hold only Locale. The complete options
// list Locale first and SortType last. Each getter call leaves the cache flag set.
TEST(CollationTailoringTexts, TextsWrittenBackFromTheOptions) {
    struct Case {
        const char* text;
        const char* icu_locale;
        const char* tailoring_options;
        const char* complete_options;
    };
    const Case cases[] = {
        {"", "", "", DEFAULT_OPTIONS},
        {"SortType=PINYIN", "@collation=pinyin", "",
         "CaseSensitivity=Ignore;AccentSensitivity=Ignore;PunctuationSensitivity=Primary;SortType=pinyin"},
        {"Locale=de;SortType=PINYIN", "de@collation=pinyin", "Locale=de",
         "Locale=de;CaseSensitivity=Ignore;AccentSensitivity=Ignore;PunctuationSensitivity=Primary;SortType=pinyin"},
        {"Locale=de;Case=Aa;Accent=f;Punct=QUATERNARY", "de", "Locale=de",
         "Locale=de;CaseSensitivity=UpperFirst;AccentSensitivity=French;PunctuationSensitivity=Quaternary"},
        {"Case=aA;Accent=yes;Punct=ignore", "", "",
         "CaseSensitivity=LowerFirst;AccentSensitivity=Respect;PunctuationSensitivity=Ignore"},
        // A locale that already holds keywords gets the collation keyword after ';'.
        {"Locale=de@collation=standard;SortType=pinyin", "de@collation=standard;collation=pinyin",
         "Locale=de@collation=standard",
         "Locale=de@collation=standard;CaseSensitivity=Ignore;AccentSensitivity=Ignore;"
         "PunctuationSensitivity=Primary;SortType=pinyin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UTCollationTailoring tailoring;
        ASSERT_EQ(1u, tailoring.Set(c.text, 0));
        EXPECT_STREQ(c.icu_locale, tailoring.GetICULocale());
        EXPECT_STREQ(c.tailoring_options, tailoring.GetTailoringOptions());
        EXPECT_STREQ(c.complete_options, tailoring.GetCompleteTailoringOptions());
        EXPECT_NE(0u, tailoring.GetFlags() & TAILORING_STRINGS_CACHED);
    }
}

// Setting the same value keeps the cached texts. A different value clears the flag, and the next
// getter rebuilds the texts from the current fields.
TEST(CollationTailoringTexts, SettersRefreshTheTextsOnlyWhenAValueChanges) {
    UTCollationTailoring tailoring;
    EXPECT_STREQ(DEFAULT_OPTIONS, tailoring.GetCompleteTailoringOptions());

    tailoring.SetSortType(SORT_TYPE_NONE);
    EXPECT_NE(0u, tailoring.GetFlags() & TAILORING_STRINGS_CACHED) << "same value keeps the cache";

    tailoring.SetSortType(SORT_TYPE_STANDARD);
    EXPECT_EQ(0u, tailoring.GetFlags() & TAILORING_STRINGS_CACHED);
    EXPECT_EQ(std::string(DEFAULT_OPTIONS) + ";SortType=standard", tailoring.GetCompleteTailoringOptions());

    tailoring.SetCaseSensitivity(CASE_LOWER_FIRST);
    tailoring.SetAccentSensitivity(ACCENT_RESPECT);
    tailoring.SetPunctuationSensitivity(PUNCTUATION_QUATERNARY);
    EXPECT_STREQ(
        "CaseSensitivity=LowerFirst;AccentSensitivity=Respect;PunctuationSensitivity=Quaternary;"
        "SortType=standard",
        tailoring.GetCompleteTailoringOptions());

    // Clearing the cache by hand does not lose anything, because the ICU locale is rebuilt from
    // the current sort type.
    tailoring.invalidate_tailoring_strings();
    EXPECT_EQ(0u, tailoring.GetFlags() & TAILORING_STRINGS_CACHED);
    EXPECT_STREQ("@collation=standard", tailoring.GetICULocale());
}

// With respect_only 1, both case orders are named "Respect". Unknown enum values are named
// "Ignore". GetSortType ignores case and writes the lower-case name, or nullptr for "none" or null
// input, through an optional pointer.
TEST(CollationTailoringNames, NamesAndSortTypes) {
    EXPECT_STREQ("UpperFirst", GetCaseTypeName(CASE_UPPER_FIRST, 0));
    EXPECT_STREQ("LowerFirst", GetCaseTypeName(CASE_LOWER_FIRST, 0));
    EXPECT_STREQ("Respect", GetCaseTypeName(CASE_UPPER_FIRST, 1));
    EXPECT_STREQ("Respect", GetCaseTypeName(CASE_LOWER_FIRST, 1));
    EXPECT_STREQ("Ignore", GetCaseTypeName(CASE_IGNORE, 1));
    EXPECT_STREQ("Ignore", GetCaseTypeName(a_case_sensitivity{'x'}, 0));
    EXPECT_STREQ("French", GetAccentTypeName(ACCENT_FRENCH));
    EXPECT_STREQ("Respect", GetAccentTypeName(ACCENT_RESPECT));
    EXPECT_STREQ("Ignore", GetAccentTypeName(an_accent_sensitivity{'x'}));
    EXPECT_STREQ("Primary", GetPunctuationTypeName(PUNCTUATION_PRIMARY));
    EXPECT_STREQ("Quaternary", GetPunctuationTypeName(PUNCTUATION_QUATERNARY));
    EXPECT_STREQ("Ignore", GetPunctuationTypeName(a_punctuation_sensitivity{'x'}));

    const char* name = "unset";
    EXPECT_EQ(SORT_TYPE_STROKE, GetSortType("Stroke", &name));
    EXPECT_STREQ("stroke", name);
    EXPECT_EQ(SORT_TYPE_NONE, GetSortType("none", &name));
    EXPECT_EQ(nullptr, name);
    name = "unset";
    EXPECT_EQ(SORT_TYPE_NONE, GetSortType(nullptr, &name));
    EXPECT_EQ(nullptr, name);
    EXPECT_EQ(SORT_TYPE_BIG5HAN, GetSortType("BIG5HAN", nullptr));

    const char* const names[] = {"phonebook", "traditional", "standard", "pinyin",   "stroke",
                                 "direct",    "posix",       "big5han",  "gb2312han"};
    // The loop relies on sort-type values 1 to 9 following the order of names. SORT_TYPE_NONE and
    // the out-of-range 12 have no name.
    for (unsigned value = 1; value <= 9; ++value) {
        EXPECT_STREQ(names[value - 1], GetSortTypeName(a_sort_type{value}));
    }
    EXPECT_EQ(nullptr, GetSortTypeName(SORT_TYPE_NONE));
    EXPECT_EQ(nullptr, GetSortTypeName(a_sort_type{12}));
}

}  // namespace
