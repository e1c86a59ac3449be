// Building an ICU collation: the ICU locale name it opens, the fallback
// statuses that from_default reports, the charset's byte map, and a string
// read from an unbuffered stream.
#include <gtest/gtest.h>

#include <string>

#include "collate/test_streams.h"
#include "collate_icu/icu_fragmented_string.h"
#include "icu_fixture.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

namespace {

// What the stand-in open received and is to answer.
std::string opened_name;
// status always receives answer_status; status2 is written only for a nonzero answer, so a zero
// leaves the caller's value.
UErrorCode answer_status = U_ZERO_ERROR;
UErrorCode answer_status2 = U_ZERO_ERROR;

UCollator* stand_in_open(const char* locale, UErrorCode* status, UErrorCode* status2) {
    opened_name = locale;
    *status = answer_status;
    if (answer_status2 != U_ZERO_ERROR) *status2 = answer_status2;
    return stand_in_collator();
}

void no_attribute(UCollator*, UColAttribute, UColAttributeValue, UErrorCode*) {}
void no_strength(UCollator*, UCollationStrength) {}

TEST(IcuConstruction, OpensTheTailoringsIcuLocaleAndReportsAFallbackLocale) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ZOR_ucol_open = stand_in_open;
    binding->ucol_setAttribute = no_attribute;
    binding->ucol_setStrength = no_strength;
    // The locale's binding is swapped for the hooked one here and put back at the end of the test.
    UTLocale& locale = locale_without_icu();
    UTICU* own_binding = locale.icu;
    locale.icu = binding.get();
    struct Case {
        UErrorCode status;
        UErrorCode status2;
        unsigned from_default;
    };
    // A fallback or default warning on the first status, or a default warning on the second, marks
    // the collator as from the default; a fallback warning on the second alone does not.
    const Case cases[] = {
        {U_ZERO_ERROR, U_ZERO_ERROR, 0},
        {U_USING_FALLBACK_WARNING, U_ZERO_ERROR, 1},
        {U_USING_DEFAULT_WARNING, U_ZERO_ERROR, 1},
        {U_ZERO_ERROR, U_USING_DEFAULT_WARNING, 1},
        {U_ZERO_ERROR, U_USING_FALLBACK_WARNING, 0},
    };
    for (const Case& c : cases) {
        answer_status = c.status;
        answer_status2 = c.status2;
        // Starts at 7 so the check below sees that the constructor writes 1 rather than leaving
        // it.
        unsigned exact = 7;
        ICUCollation collation(&locale, UTLocale::GetCollationInfoFromLabel("UCA"), row("UTF-8"),
                               UTCollationTailoring("Locale=de;SortType=phonebook"), &exact);
        // Locale=de with SortType=phonebook opens the ICU locale "de@collation=phonebook".
        EXPECT_EQ(opened_name, "de@collation=phonebook");
        EXPECT_EQ(exact, 1u);
        EXPECT_EQ(collation.from_default(), c.from_default) << c.status << " " << c.status2;
        EXPECT_EQ(collation.collator, stand_in_collator());
    }
    locale.icu = own_binding;
}

TEST(IcuConstruction, SingleByteCharsetsGetTheirByteMapAndUtf8None) {
    std::unique_ptr<UTCollation> latin1 = icu_collation("ISO_8859-1:1987");
    EXPECT_NE(icu_of(*latin1).sbcs_map, nullptr);
    // In Latin-1 the byte 0xE9 maps to U+00E9, byte and code point alike.
    EXPECT_EQ(icu_of(*latin1).sbcs_map[0xE9], 0xE9);
    EXPECT_EQ((*latin1)->multibyte, 0u);
    std::unique_ptr<UTCollation> utf8 = icu_collation("UTF-8");
    EXPECT_EQ(icu_of(*utf8).sbcs_map, nullptr);
    EXPECT_EQ((*utf8)->multibyte, 1u);
}

TEST(IcuConstruction, AnUnbufferedStreamOfFiveBytesIsCompleteAfterTheFirstRead) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    // Five bytes with reads of up to 64 arrive in the first read, so the string holds them all and
    // is complete.
    TrickleIStream five("abcde", 64);
    ICUFragmentedString string(&icu_of(*collation), five);
    EXPECT_EQ(string.held, 5u);
    EXPECT_EQ(string.length, 5u);
    EXPECT_EQ(string.complete, 1u);
    TrickleIStream longer("abcdefghij", 3);
    // Reused on ten bytes read three at a time, it holds 8 of them and is not yet complete.
    string.SetUnbufferedIStream(&longer);
    EXPECT_EQ(string.held, 8u);
    EXPECT_EQ(string.complete, 0u);
}

}  // namespace
