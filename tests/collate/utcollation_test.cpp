// The collation holder: which collation it builds, on which charset and with
// which tailoring, and when it refuses and keeps what it holds.
#include <gtest/gtest.h>

#include <cstring>

#include "collate/collation_fixture.h"
#include "collate/custom_collation_record.h"
#include "collate/utcollation.h"
#include "runtime_locale/utlocale.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

// Tests how a UTCollation holder chooses and replaces its collation. With no locale it holds the
// legacy C collation on US-ASCII. set_os_collation picks charset and collation from environment
// variables, and set_c_collation's forms set the tailoring they name. do_set_collation refuses
// inconsistent requests with 0 and keeps the previous collation usable. Other tests cover an
// explicit weight order against a custom row's own order, and copy_from giving the copy its own
// storage. charset and row look up table entries by label through UTLocale, and EnvGuard controls
// the environment the holder reads.
const CharsetInfo* charset(const char* label) { return UTLocale::GetCharsetInfoFromLabel(label, 0xFFFFFFFFu); }

const CollationInfo* row(const char* label) { return UTLocale::GetCollationInfoFromLabel(label); }

TEST(UTCollationHolder, WithoutALocaleHoldsTheLegacyCCollationOnUsAscii) {
    UTCollation collation(nullptr);
    EXPECT_EQ(collation.holds_icu_collation(), 0u);
    EXPECT_STREQ(collation->collation->label, "C");
    EXPECT_EQ(collation->charset, charset("US-ASCII"));
    EXPECT_EQ(collation->locale, nullptr);
    EXPECT_EQ(collation->multibyte, 0u);
    EXPECT_EQ(collation->tailoring.case_sensitivity, CASE_IGNORE);
    EXPECT_EQ(collation->tailoring.accent_sensitivity, ACCENT_IGNORE);
    EXPECT_EQ(collation->tailoring.punctuation_sensitivity, PUNCTUATION_PRIMARY);
    // With case ignored, texts that differ only in case compare equal, while a real letter
    // difference still orders.
    EXPECT_EQ(collation->trancmp(u8("abc"), u8("ABC")), 0);
    EXPECT_LT(collation->trancmp(u8("abc"), u8("abd")), 0);
}

TEST(UTCollationHolder, SetOsCollationFollowsTheEnvironment) {
    EnvGuard env;
    // Locale and location variables are cleared first, so only the variables set below can steer
    // the choice.
    env.clear_locale_and_locations();
    env.set("KVCHARSET", "Shift_JIS");
    env.set("KVLANG", "japanese");
    UTCollation collation(nullptr);
    EXPECT_EQ(collation.set_os_collation(CASE_IGNORE), 1u);
    EXPECT_EQ(collation->collation, UTLocale::FindOSCollation());
    EXPECT_EQ(collation->charset, charset("Shift_JIS"));
    EXPECT_EQ(collation->multibyte, 1u);
    // In Shift_JIS, 0x82 is a lead byte of a two-byte character, while ASCII letters take one
    // byte.
    EXPECT_EQ(collation->character_length(0x82), 2u);
    EXPECT_EQ(collation->character_length('a'), 1u);

    // The second call reads the environment again. It replaces the Shift_JIS setup with UTF-8
    // taken from LANG.
    env.clear_locale_and_locations();
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(collation.set_os_collation(CASE_UPPER_FIRST), 1u);
    EXPECT_EQ(collation->charset, charset("UTF-8"));
    EXPECT_EQ(collation->character_length(0xE3), 3u);
    // An upper-first case setting comes with accents respected.
    EXPECT_EQ(collation->tailoring.accent_sensitivity, ACCENT_RESPECT);
}

TEST(UTCollationHolder, WithALocaleStartsOnTheOsCollationAndHandsTheLocaleOn) {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("LC_ALL", "ja_JP.UTF-8");
    UTLocale locale;
    UTCollation collation(&locale);
    EXPECT_EQ(collation->collation, UTLocale::FindOSCollation());
    EXPECT_EQ(collation->charset, charset("UTF-8"));
    // The holder stores the locale pointer it was given.
    EXPECT_EQ(collation->locale, &locale);
}

TEST(UTCollationHolder, SetOperationsBuildTheTailoringTheirFormsName) {
    UTCollation collation(nullptr);
    struct Case {
        const char* form;
        unsigned (*set)(UTCollation&);
        a_case_sensitivity case_sensitivity;
        an_accent_sensitivity accent;
        a_punctuation_sensitivity punctuation;
    };
    // A case setting alone decides the accent setting too: upper-first respects accents and ignore
    // ignores them. The two-argument form and the tailoring form set the values given, and the
    // punctuation default is primary.
    const Case cases[] = {
        {"case A", [](UTCollation& c) { return c.set_c_collation(CASE_UPPER_FIRST); }, CASE_UPPER_FIRST, ACCENT_RESPECT,
         PUNCTUATION_PRIMARY},
        {"case n", [](UTCollation& c) { return c.set_c_collation(CASE_IGNORE); }, CASE_IGNORE, ACCENT_IGNORE,
         PUNCTUATION_PRIMARY},
        {"case and accent", [](UTCollation& c) { return c.set_c_collation(CASE_LOWER_FIRST, ACCENT_FRENCH); },
         CASE_LOWER_FIRST, ACCENT_FRENCH, PUNCTUATION_PRIMARY},
        {"tailoring",
         [](UTCollation& c) {
             return c.set_c_collation(UTCollationTailoring(CASE_IGNORE, ACCENT_RESPECT, PUNCTUATION_IGNORE));
         },
         CASE_IGNORE, ACCENT_RESPECT, PUNCTUATION_IGNORE},
    };
    // One holder is reused, so each set call replaces the tailoring left by the previous case.
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(collation), 1u) << c.form;
        EXPECT_STREQ(collation->collation->label, "C") << c.form;
        EXPECT_EQ(collation->tailoring.case_sensitivity, c.case_sensitivity) << c.form;
        EXPECT_EQ(collation->tailoring.accent_sensitivity, c.accent) << c.form;
        EXPECT_EQ(collation->tailoring.punctuation_sensitivity, c.punctuation) << c.form;
    }
    EXPECT_EQ(collation.set_c_collation(CASE_UPPER_FIRST), 1u);
    // Under upper-first, case now separates the texts, so they no longer compare equal.
    EXPECT_LT(collation->trancmp(u8("abc"), u8("ABC")), 0);
}

// The refusals: the result is 0 and the holder keeps what it held, still usable.
TEST(UTCollationHolder, RefusesWhatItCannotBuildAndKeepsThePreviousCollation) {
    const TestCollationRows& rows = test_rows();
    // The fixture rows are copied, and each copy loses one part, so that every refusal below is
    // caused by exactly one defect.
    CharsetInfo no_order = rows.double_byte;
    no_order.packed_order = nullptr;
    CollationInfo no_order_row = rows.double_byte_row;
    no_order_row.charset = &no_order;
    CollationInfo no_charset_row = rows.double_byte_row;
    no_charset_row.charset = nullptr;
    // A locale that finds no ICU build, so no collator opens.
    TempDir empty_installation;
    EnvGuard env;
    env.clear_locale_and_locations();
    // KORVA17 points at an empty directory.
    env.set("KORVA17", empty_installation.path());
    UTLocale locale;
    const UTCollationTailoring tailoring;

    struct Case {
        const char* what;
        UTLocale* locale;
        const CollationInfo* row;
        const CharsetInfo* charset;
    };
    const Case cases[] = {
        {"no row", nullptr, nullptr, &rows.double_byte},
        {"legacy row without a charset", nullptr, &no_charset_row, nullptr},
        {"a charset other than the row's", nullptr, &rows.double_byte_row, &rows.single_byte},
        {"a charset without a packed order", nullptr, &no_order_row, &no_order},
        {"an ICU row without a locale", nullptr, row("UCA"), charset("UTF-8")},
        {"an ICU row whose collator cannot be opened", &locale, row("UCA"), charset("UTF-8")},
    };
    // Each case uses a fresh holder, so "still C" means the failed call left the default in place.
    for (const Case& c : cases) {
        UTCollation collation(nullptr);
        EXPECT_EQ(collation.do_set_collation(1, c.locale, c.row, c.charset, nullptr, tailoring, 0), 0u) << c.what;
        EXPECT_STREQ(collation->collation->label, "C") << c.what;
        EXPECT_EQ(collation.holds_icu_collation(), 0u) << c.what;
        // The kept collation still works: case is ignored, so the texts compare equal.
        EXPECT_EQ(collation->trancmp(u8("abc"), u8("ABC")), 0) << c.what;
    }
}

TEST(UTCollationHolder, DoSetCollationUsesTheGivenOrderElseTheCustomRowsOwn) {
    const TestCollationRows& rows = test_rows();
    UTCollation collation(nullptr);
    // Replacing each weight w by 255 - w reverses the order of every pair of distinct weights, so
    // 'a' sorting after 'b' proves this order was used.
    a_packed_collation_order reversed = rows.order;
    for (unsigned b = 0; b < 256; ++b) {
        reversed.case_insensitive_weight[b] = static_cast<uint8_t>(255 - rows.order.case_insensitive_weight[b]);
    }
    // An explicit order overrides the one in the row's charset.
    EXPECT_EQ(collation.do_set_collation(0, nullptr, &rows.single_byte_row, &rows.single_byte, &reversed,
                                         UTCollationTailoring(), 7),
              1u);
    EXPECT_GT(collation->trancmp(u8("a"), u8("b")), 0);

    a_custom_collation_info record;
    // The custom record carries the reversed order as its own.
    custom_collation_set(record, "MYORDER", "mine", reinterpret_cast<const unsigned char*>(&reversed),
                         "ANSI_X3.4-1968");
    CollationInfo* custom = CollationInfo::create_custom(&record);
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->charset, charset("US-ASCII"));
    // With no explicit order, the custom row's own order is used, so 'a' still sorts after 'b'.
    EXPECT_EQ(collation.do_set_collation(1, nullptr, custom, custom->charset, nullptr, UTCollationTailoring(), 0), 1u);
    EXPECT_EQ(collation->collation, custom);
    EXPECT_GT(collation->trancmp(u8("a"), u8("b")), 0);
    // The holder is moved back to C before the custom row is destroyed, so it no longer refers to
    // that row.
    EXPECT_EQ(collation.set_c_collation(CASE_IGNORE), 1u);
    CollationInfo::destroy_custom(custom);
    EXPECT_LT(collation->trancmp(u8("a"), u8("b")), 0);
}

TEST(UTCollationHolder, CopyFromCopiesTheLegacyCollationIntoItsOwnStorage) {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KVCHARSET", "UTF-8");
    UTCollation source(nullptr);
    ASSERT_EQ(source.set_os_collation(CASE_UPPER_FIRST), 1u);
    UTCollation copy(nullptr);
    EXPECT_EQ(copy.copy_from(source), 1u);
    EXPECT_EQ(copy->charset, charset("UTF-8"));
    EXPECT_EQ(copy->tailoring.case_sensitivity, CASE_UPPER_FIRST);
    // The copy keeps its own implementation object, not one shared with the source.
    EXPECT_NE(&copy.implementation(), &source.implementation());
    source.set_c_collation(CASE_IGNORE);
    // The source is reset to C before this check, and the copy still uses UTF-8 lengths, so
    // copy_from took a copy, not a reference.
    EXPECT_EQ(copy->character_length(0xE3), 3u);
    // Copying a holder onto itself succeeds and changes nothing.
    EXPECT_EQ(copy.copy_from(copy), 1u);
    EXPECT_EQ(copy->charset, charset("UTF-8"));
}

}  // namespace
