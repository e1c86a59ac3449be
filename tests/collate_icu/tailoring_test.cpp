// The tailoring as ICU strength and attributes: the calls made for each
// combination of case, accent and punctuation (pinned against a recording
// binding), and what they do to real comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icu_fixture.h"

namespace {

// The calls the recording binding received, as text: "strength 3", "attribute 1=20".
std::vector<std::string> recorded;

// Installed as the binding's ucol_setAttribute; it ignores the collator and the error code and
// appends one entry per call, so the order of entries is the order of the calls.
void record_attribute(UCollator*, UColAttribute attribute, UColAttributeValue value, UErrorCode*) {
    recorded.push_back("attribute " + std::to_string(attribute) + "=" + std::to_string(value));
}

// Installed as ucol_setStrength; the strength goes in as its numeric enum value, so the expected
// lists name strengths by number.
void record_strength(UCollator*, UCollationStrength strength) {
    recorded.push_back("strength " + std::to_string(strength));
}

// Each case's list of calls is compared whole, so an extra, missing or reordered call fails the
// case. exact is compared with what apply_tailoring returns, and only the first case expects 0.
TEST(IcuTailoring, EachCombinationSetsTheStrengthAndAttributesItMapsTo) {
    struct Case {
        a_case_sensitivity case_sensitivity;
        an_accent_sensitivity accent;
        a_punctuation_sensitivity punctuation;
        unsigned exact;
        std::vector<std::string> calls;
    };
    // Attributes: 0 French, 1 alternate handling, 2 case first, 3 case level.
    // Values: 0-3 primary to quaternary, 17 on, 20 shifted, 21 non-ignorable,
    // 24 lower first, 25 upper first.
    const Case cases[] = {
        {CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_QUATERNARY, 0, {"attribute 1=20", "strength 3", "attribute 2=25"}},
        {CASE_LOWER_FIRST,
         ACCENT_RESPECT,
         PUNCTUATION_QUATERNARY,
         1,
         {"attribute 1=20", "strength 3", "attribute 2=24"}},
        {CASE_UPPER_FIRST,
         ACCENT_IGNORE,
         PUNCTUATION_PRIMARY,
         1,
         {"attribute 1=21", "strength 0", "attribute 3=17", "attribute 2=25"}},
        {CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_PRIMARY, 1, {"attribute 1=21", "strength 0"}},
        {CASE_IGNORE, ACCENT_RESPECT, PUNCTUATION_IGNORE, 1, {"attribute 1=20", "strength 1"}},
        {CASE_LOWER_FIRST,
         ACCENT_FRENCH,
         PUNCTUATION_PRIMARY,
         1,
         {"attribute 1=21", "strength 2", "attribute 0=17", "attribute 2=24"}},
    };
    // The collator is the address of a local int. The recorders never read it, and it only has to
    // be non-null, because a null collator gets no calls, as the next test checks.
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ucol_setAttribute = record_attribute;
    binding->ucol_setStrength = record_strength;
    int collator = 0;
    for (const Case& c : cases) {
        // recorded is shared by every case, so it is cleared first and each case sees only its own
        // calls.
        recorded.clear();
        const UTCollationTailoring tailoring(c.case_sensitivity, c.accent, c.punctuation);
        EXPECT_EQ(ICUCollation::apply_tailoring(*binding, reinterpret_cast<UCollator*>(&collator), tailoring), c.exact);
        // The three sensitivities are streamed as chars only to say which case failed.
        EXPECT_EQ(recorded, c.calls) << static_cast<char>(c.case_sensitivity) << static_cast<char>(c.accent)
                                     << static_cast<char>(c.punctuation);
    }
}

// With a null collator apply_tailoring still returns its exact value, here 0 for
// ignore/respect/quaternary, and it makes neither setter call.
TEST(IcuTailoring, NoCollatorGetsNoCallsButTheExactFlagStillCounts) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ucol_setAttribute = record_attribute;
    binding->ucol_setStrength = record_strength;
    recorded.clear();
    const UTCollationTailoring tailoring(CASE_IGNORE, ACCENT_RESPECT, PUNCTUATION_QUATERNARY);
    EXPECT_EQ(ICUCollation::apply_tailoring(*binding, nullptr, tailoring), 0u);
    EXPECT_TRUE(recorded.empty());
}

// Pinned pairs: (tailoring, a, b, sign of the comparison), in UTF-8 and in Latin-1.
struct PinnedPair {
    const char* tailoring;
    const char* a;
    const char* b;
    // The expected sign of trancmp(a, b): -1, 0 or 1.
    int order;
};

// Tailorings in the Key=Value;Key=Value form that icu_collation takes.
const char* const ACCENTS_IGNORED = "CaseSensitivity=Ignore;AccentSensitivity=Ignore";
const char* const UPPER_FIRST = "CaseSensitivity=UpperFirst;AccentSensitivity=Respect";
const char* const LOWER_FIRST = "CaseSensitivity=LowerFirst;AccentSensitivity=Respect";
const char* const PUNCTUATION_IGNORED = "PunctuationSensitivity=Ignore";

// A fresh collation is built for every pair, so no tailoring carries over. Each pair is compared
// both ways, so swapping a and b must flip the sign and keep 0 as 0.
void expect_pairs(const char* charset_label, const std::vector<PinnedPair>& pairs) {
    for (const PinnedPair& p : pairs) {
        std::unique_ptr<UTCollation> collation = icu_collation(charset_label, p.tailoring);
        EXPECT_EQ(sign_of((*collation)->trancmp(u8(p.a), u8(p.b))), p.order)
            << charset_label << " " << p.tailoring << ": " << p.a << " / " << p.b;
        EXPECT_EQ(sign_of((*collation)->trancmp(u8(p.b), u8(p.a))), -p.order);
    }
}

// The non-ASCII letters are written as UTF-8 byte escapes. A literal is split before "e" because
// \x9Fe would otherwise be read as one hex escape. With punctuation ignored, co-op equals coop.
// With no tailoring, the hyphen sorts co-op first.
TEST(IcuTailoring, CaseAndAccentSensitivityDecideTheOrderOfUtf8Pairs) {
    expect_pairs("UTF-8", {
                              {CASE_IGNORED, "abc", "ABC", 0},
                              {CASE_IGNORED,
                               "Stra\xC3\x9F"
                               "e",
                               "STRASSE", 1},
                              {ACCENTS_IGNORED,
                               "Stra\xC3\x9F"
                               "e",
                               "STRASSE", 0},
                              {CASE_IGNORED, "r\xC3\xA9sum\xC3\xA9", "resume", 1},
                              {ACCENTS_IGNORED, "r\xC3\xA9sum\xC3\xA9", "RESUME", 0},
                              {ACCENTS_IGNORED, "\xC3\x85ngstr\xC3\xB6m", "angstrom", 0},
                              {ACCENTS_IGNORED, "cote", "c\xC3\xB4t\xC3\xA9", 0},
                              {UPPER_FIRST, "A", "a", -1},
                              {LOWER_FIRST, "A", "a", 1},
                              {UPPER_FIRST, "ab", "Ab", 1},
                              {PUNCTUATION_IGNORED, "co-op", "coop", 0},
                              {"", "co-op", "coop", -1},
                          });
}

// The same kind of pairs, with each accented letter as one Latin-1 byte, so the charset label
// decides how the bytes are decoded.
TEST(IcuTailoring, CaseAndAccentSensitivityDecideTheOrderOfLatin1Pairs) {
    expect_pairs("ISO_8859-1:1987", {
                                        {CASE_IGNORED, "abc", "ABC", 0},
                                        {CASE_IGNORED, "r\xE9sum\xE9", "resume", 1},
                                        {ACCENTS_IGNORED, "R\xC9SUM\xC9", "resume", 0},
                                        {UPPER_FIRST, "\xC9t\xE9", "\xE9t\xE9", -1},
                                        {LOWER_FIRST, "\xC9t\xE9", "\xE9t\xE9", 1},
                                    });
}

}  // namespace
