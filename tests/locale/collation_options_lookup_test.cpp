// Collation specs «LABEL(options)» and «LABEL{options}»: the label
// part, the options applied to a tailoring and the row they name.
#include "locale/utcolltailoring.h"
#include "locale/utlocale_base.h"

#include "support/env_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// LABEL32 fills the 33-byte label buffers below exactly, with room for the NUL. LABEL33 is one
// character too long, and the cases expect it to be refused while its first 32 characters are
// still copied.
const std::string LABEL32(32, 'L');
const std::string LABEL33(33, 'L');

// One call to GetCollationLabel: result is the return value it must give, label the text it must
// write, and bracket where the returned bracket pointer must point.
struct LabelCase {
    std::string spec;
    unsigned result;
    std::string label;
    int bracket;  // offset of the bracket in spec, -1: none
};

TEST(CollationSpecLabel, TheLabelEndsAtTheFirstRoundBracketElseTheFirstCurlyOne) {
    // The whole spec is searched for '(' before any '{' is considered. In "X{a(b)}" the '(' sits
    // at offset 3, so the label is "X{a" even though a '{' comes earlier. A refused overlong label
    // still reports its bracket, as the last case shows with offset 33.
    const LabelCase cases[] = {
        {"1252LATIN1(Case=Respect)", 1, "1252LATIN1", 10},
        {"UCA{Locale=de}", 1, "UCA", 3},
        {"X{a(b)}", 1, "X{a", 3},  // a '(' anywhere comes first
        {"UCA", 1, "UCA", -1},
        {"", 1, "", -1},
        {LABEL32 + "(x)", 1, LABEL32, 32},
        {LABEL33, 0, LABEL32, -1},
        {LABEL33 + "{x}", 0, LABEL32, 33},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.spec);
        // The buffer is 33 bytes, so a label of 32 characters is the longest one accepted.
        char label[33];
        // The pointer starts as a non-null value, so the check below shows that the call itself
        // writes nullptr when the spec has no bracket.
        const char* bracket = "unset";
        EXPECT_EQ(UTLocaleBase::GetCollationLabel(c.spec.c_str(), label, sizeof label, &bracket), c.result);
        EXPECT_EQ(std::string(label), c.label);
        // Pointers are compared, not text: the bracket must point into the caller's own spec
        // string.
        EXPECT_EQ(bracket, c.bracket < 0 ? nullptr : c.spec.c_str() + c.bracket);
    }
    // Both outputs are preset, so the null-spec call below must be seen to empty the label and
    // clear the bracket, not merely leave them alone.
    char label[33] = "untouched";
    const char* bracket = "unset";
    EXPECT_EQ(UTLocaleBase::GetCollationLabel(nullptr, label, sizeof label, &bracket), 0u);
    EXPECT_STREQ(label, "");
    EXPECT_EQ(bracket, nullptr);
    // A null bracket out-parameter is accepted and does not change the result.
    EXPECT_EQ(UTLocaleBase::GetCollationLabel("UCA(x)", label, sizeof label, nullptr), 1u);
}

// One call to GetCollationTailoring: flag is passed through as its third argument, and result is
// the value it must return.
struct TailoringCase {
    std::string spec;
    unsigned flag;
    unsigned result;
    // This field is checked only when result is 1. Refused cases still fill it with CASE_IGNORE so
    // that the table stays uniform.
    a_case_sensitivity case_sensitivity;  // when accepted
};

TEST(CollationSpecTailoring, OptionsMustCloseTheSpecAndSatisfyTheTailoring) {
    // Options must be bracketed, balanced, and followed only by blanks. "UCA( " and "UCA{}x" are
    // refused, while an empty "()" keeps CASE_IGNORE. With flag 1, Case=Respect is accepted and
    // read as upper-first, but Case=UpperFirst is refused. The 33-character label is refused even
    // though no label is looked up.
    const TailoringCase cases[] = {
        {"UCA", 0, 1, CASE_IGNORE},
        {"UCA(CaseSensitivity=UpperFirst)", 0, 1, CASE_UPPER_FIRST},
        {"UCA{Case=aA}", 0, 1, CASE_LOWER_FIRST},
        {"UCA(Case=Aa)   ", 0, 1, CASE_UPPER_FIRST},  // blanks after the bracket are dropped
        {"UCA()", 0, 1, CASE_IGNORE},
        {"NOPE(Case=yes)", 0, 1, CASE_UPPER_FIRST},  // the label is not looked up
        {"UCA(", 0, 0, CASE_IGNORE},
        {"UCA( ", 0, 0, CASE_IGNORE},
        {"UCA{}x", 0, 0, CASE_IGNORE},
        {"UCA{Case=Aa)", 0, 0, CASE_IGNORE},  // '{' closes with '}'
        {"UCA(Case=maybe)", 0, 0, CASE_IGNORE},
        {"1252LATIN1(Case=UpperFirst)", 1, 0, CASE_IGNORE},
        {"1252LATIN1(Case=Respect)", 1, 1, CASE_UPPER_FIRST},
        {LABEL33 + "(Case=yes)", 0, 0, CASE_IGNORE},
        {LABEL32 + "(Case=yes)", 0, 1, CASE_UPPER_FIRST},
    };
    for (const TailoringCase& c : cases) {
        SCOPED_TRACE(c.spec);
        UTCollationTailoring tailoring;
        // Making the tailoring valid first lets the next check show that a refusal actively
        // invalidates it.
        tailoring.Set("", 0);  // valid before the call
        EXPECT_EQ(UTLocaleBase::GetCollationTailoring(c.spec.c_str(), &tailoring, c.flag), c.result);
        // Validity must follow the result exactly: valid on 1, invalid on 0.
        EXPECT_EQ(tailoring.is_valid(), c.result == 1);
        if (c.result == 1) {
            EXPECT_EQ(tailoring.GetCaseSensitivity(), c.case_sensitivity);
        }
    }
    // A null spec is refused the same way: return 0 and a tailoring left invalid.
    UTCollationTailoring tailoring;
    tailoring.Set("", 0);
    EXPECT_EQ(UTLocaleBase::GetCollationTailoring(nullptr, &tailoring, 0), 0u);
    EXPECT_FALSE(tailoring.is_valid());
}

// found is the value the lookup must write through its out-parameter, whether or not the row is
// then refused.
struct InfoAndTailoringCase {
    std::string spec;
    const char* collation;  // nullptr: refused
    unsigned found;
};

TEST(CollationSpecTailoring, RowAndTailoringTogetherRestrictLegacyRowsToRespectOrIgnore) {
    // Labels match without regard to case, so "uca" finds the UCA row. found is 1 whenever the
    // label names a row, even when the options are then refused. On the legacy 1252LATIN1 row,
    // Case=Respect and Case=no pass, but Case=UpperFirst and any Locale are refused.
    const InfoAndTailoringCase cases[] = {
        {"UCA", "UCA", 1},
        {"uca(Case=UpperFirst;Locale=de)", "UCA", 1},
        {"UCA()  ", "UCA", 1},
        {"UCA(", nullptr, 1},
        {"UCA{}x", nullptr, 1},
        {"1252LATIN1(Case=Respect)", "1252LATIN1", 1},
        {"1252latin1{Case=no}", "1252LATIN1", 1},
        {"1252LATIN1(Case=UpperFirst)", nullptr, 1},
        {"1252LATIN1(Locale=de)", nullptr, 1},
        {"NOPE(Case=yes)", nullptr, 0},
        {LABEL33, nullptr, 0},
        {"", nullptr, 0},
    };
    for (const InfoAndTailoringCase& c : cases) {
        SCOPED_TRACE(c.spec);
        UTCollationTailoring tailoring;
        tailoring.Set("", 0);
        // 99 is neither expected value, so this check proves the call writes found on every path.
        unsigned found = 99;
        const CollationInfo* row = UTLocaleBase::GetCollationInfoAndTailoring(c.spec.c_str(), &tailoring, &found);
        EXPECT_EQ(found, c.found);
        // A refusal must give no row and must also invalidate the tailoring that Set made valid.
        if (c.collation == nullptr) {
            EXPECT_EQ(row, nullptr);
            EXPECT_FALSE(tailoring.is_valid());
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(row->label, c.collation);
            EXPECT_TRUE(tailoring.is_valid());
        }
    }
    // The null spec is not found, and found is still written as 0.
    unsigned found = 99;
    UTCollationTailoring tailoring;
    EXPECT_EQ(UTLocaleBase::GetCollationInfoAndTailoring(nullptr, &tailoring, &found), nullptr);
    EXPECT_EQ(found, 0u);
}

TEST(CollationSpecTailoring, ARespectedCaseOnALegacyRowIsNamedRespect) {
    UTCollationTailoring tailoring;
    unsigned found = 0;
    // On a legacy row, CaseSensitivity=yes reads as upper-first. is_respect_only records that the
    // option was a plain respect of case.
    ASSERT_NE(UTLocaleBase::GetCollationInfoAndTailoring("1252LATIN1(CaseSensitivity=yes)", &tailoring, &found),
              nullptr);
    EXPECT_EQ(tailoring.GetCaseSensitivity(), CASE_UPPER_FIRST);
    EXPECT_TRUE(tailoring.is_respect_only());
    // The same tailoring object is reused. Locale may come before Case in the option list, and its
    // value is kept for GetLocale.
    ASSERT_NE(UTLocaleBase::GetCollationInfoAndTailoring("UCA(Locale=de;Case=UpperFirst)", &tailoring, &found),
              nullptr);
    EXPECT_STREQ(tailoring.GetLocale(), "de");
}

// variables are set in the environment, in order, before GetCollationTailoringDefaults is called
// with spec.
struct DefaultsCase {
    std::vector<std::pair<const char*, const char*>> variables;
    const char* spec;
    a_case_sensitivity case_sensitivity;
    an_accent_sensitivity accent_sensitivity;
};

TEST(CollationSpecTailoring, IcuRowsTakeUpperFirstAndAccentsForAJapaneseUser) {
    // Either LANG beginning with ja or KVLANG=japanese is enough to mark a Japanese user. With
    // LANG=ja_JP.SJIS, KVLANG=english does not cancel it. KVCHARSET=sjis alone is not enough. The
    // options in the spec are ignored, and legacy rows keep ignore-case and ignore-accent.
    const DefaultsCase cases[] = {
        {{{"LANG", "ja"}}, "UCA", CASE_UPPER_FIRST, ACCENT_RESPECT},
        {{{"LANG", "ja"}}, "uca(Case=no)", CASE_UPPER_FIRST, ACCENT_RESPECT},  // the options are not read
        {{{"LANG", "C"}, {"KVLANG", "japanese"}}, "UCA", CASE_UPPER_FIRST, ACCENT_RESPECT},
        {{{"LANG", "ja_JP.SJIS"}, {"KVLANG", "english"}}, "UCA", CASE_UPPER_FIRST, ACCENT_RESPECT},
        {{{"LANG", "C"}, {"KVCHARSET", "sjis"}}, "UCA", CASE_IGNORE, ACCENT_IGNORE},  // charset without the environment
        {{{"LANG", "en_US.ISO8859-1"}}, "UCA", CASE_IGNORE, ACCENT_IGNORE},
        {{{"LANG", "ja"}}, "1252LATIN1", CASE_IGNORE, ACCENT_IGNORE},  // legacy rows are left alone
    };
    for (const DefaultsCase& c : cases) {
        // The trace names the spec and only the first variable's value. That value is enough to
        // tell the cases apart.
        SCOPED_TRACE(std::string(c.spec) + " with " + c.variables[0].second);
        EnvGuard env;
        // Clearing first leaves only the case's own variables to decide the defaults.
        env.clear_locale_and_locations();
        for (const auto& [name, value] : c.variables)
            env.set(name, value);
        UTCollationTailoring tailoring;
        const CollationInfo* row = UTLocaleBase::GetCollationTailoringDefaults(c.spec, &tailoring);
        // Every spec in the table names a row, so a null result here is a failure.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(tailoring.GetCaseSensitivity(), c.case_sensitivity);
        EXPECT_EQ(tailoring.GetAccentSensitivity(), c.accent_sensitivity);
    }
    UTCollationTailoring tailoring;
    // An unknown label, an overlong label, and a null spec all give no row.
    EXPECT_EQ(UTLocaleBase::GetCollationTailoringDefaults("NOPE", &tailoring), nullptr);
    EXPECT_EQ(UTLocaleBase::GetCollationTailoringDefaults((LABEL33 + "(x)").c_str(), &tailoring), nullptr);
    EXPECT_EQ(UTLocaleBase::GetCollationTailoringDefaults(nullptr, &tailoring), nullptr);
}

}  // namespace
