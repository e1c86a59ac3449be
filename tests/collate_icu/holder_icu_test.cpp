// The collation holder's ICU branch: it builds an ICU collation for an ICU
// row and answers the exact flag, and refuses (0, previous collation kept and
// usable) what it cannot build.
#include <gtest/gtest.h>

#include "collate_icu/utcollation_icu.h"
#include "icu_fixture.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

namespace {

// The collation info labelled "UCA", the one each build here asks for.
const CollationInfo* uca() { return UTLocale::GetCollationInfoFromLabel("UCA"); }

// A single-byte set whose byte map no locale can have: the row carries none
// and has no ICU name to build one from. Its weights and classes are
// Latin-1's; its id is the one the table leaves unused.
const CharsetInfo* single_byte_set_without_map() {
    static const a_charset_label no_labels[] = {{nullptr, 0}};
    // The packed order is Latin-1's and every label list is empty, so the only thing missing for a
    // build is upper128_map, the byte map.
    static const CharsetInfo set = {.iana_label = no_labels,
                                    .iana_alias_label = no_labels,
                                    .mime_label = no_labels,
                                    .icu_label = no_labels,
                                    .java_label = no_labels,
                                    .legacy_label = no_labels,
                                    .labels = no_labels,
                                    .upper128_map = nullptr,
                                    .legacy_lib_id = -1,
                                    .microsoft_code_page = -1,
                                    .min_bytes_per_char = 1,
                                    .max_bytes_per_char = 1,
                                    .id = 26,
                                    .substitution_length = 1,
                                    .substitution = {0x1A},
                                    .packed_order = row("ISO_8859-1:1987")->packed_order};
    return &set;
}

TEST(HolderIcuBranch, BuildsAnIcuCollationForAnIcuRowAndAnswersTheExactFlag) {
    struct Case {
        const char* tailoring;
        unsigned exact;
    };
    const Case cases[] = {
        {"", 1},
        {"CaseSensitivity=UpperFirst;AccentSensitivity=Respect", 1},
        {"CaseSensitivity=LowerFirst;AccentSensitivity=Respect;PunctuationSensitivity=Quaternary", 1},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty holder, so the answer depends on the tailoring alone.
        UTCollation holder(nullptr);
        // Each tailoring here can be met exactly, so do_set_collation answers 1.
        EXPECT_EQ(holder.do_set_collation(1, &locale_with_icu(), uca(), row("UTF-8"), nullptr,
                                          UTCollationTailoring(c.tailoring), 0),
                  c.exact)
            << c.tailoring;
        // holds_icu_collation reports 1 once an ICU collation is in place, and the holder points
        // at the UCA info and the UTF-8 row.
        EXPECT_EQ(holder.holds_icu_collation(), 1u);
        EXPECT_EQ(holder->collation, uca());
        EXPECT_EQ(holder->charset, row("UTF-8"));
        // 0xE4 leads a three-byte UTF-8 sequence, so the holder reads its lengths from the
        // charset.
        EXPECT_EQ(holder->character_length(0xE4), 3u);
        EXPECT_NE(icu_of(holder).collator, nullptr);
    }
}

TEST(HolderIcuBranch, AnApproximatedTailoringStillBuildsAndAnswersZero) {
    UTCollation holder(nullptr);
    // Quaternary punctuation with case and accents ignored cannot be had exactly.
    const UTCollationTailoring tailoring(CASE_IGNORE, ACCENT_IGNORE, PUNCTUATION_QUATERNARY);
    // The build goes ahead with an approximation: the holder takes the ICU collation but answers
    // 0.
    EXPECT_EQ(holder.do_set_collation(1, &locale_with_icu(), uca(), row("UTF-8"), nullptr, tailoring, 0), 0u);
    EXPECT_EQ(holder.holds_icu_collation(), 1u);
}

TEST(HolderIcuBranch, RefusesWhatItCannotBuildAndKeepsThePreviousCollation) {
    struct Case {
        const char* what;
        UTLocale* locale;
        const CharsetInfo* charset;
    };
    // Each case lacks one thing a build needs; ICU builds need a locale with an ICU binding, and
    // only single-byte sets with a map and UTF-8 are read.
    const Case cases[] = {
        {"no charset", &locale_with_icu(), nullptr},
        {"a charset without a packed order", &locale_with_icu(), row("UTF-16LE")},
        {"no locale", nullptr, row("UTF-8")},
        {"no ICU build to open a collator", &locale_without_icu(), row("UTF-8")},
        // The collation reads only single-byte sets and UTF-8.
        {"Shift_JIS", &locale_with_icu(), row("Shift_JIS")},
        {"EUC-JP", &locale_with_icu(), row("EUC-JP")},
        {"GB18030", &locale_with_icu(), row("GB18030")},
        {"CESU-8", &locale_with_icu(), row("CESU-8")},
        {"a single-byte set without its byte map", &locale_with_icu(), single_byte_set_without_map()},
    };
    for (const Case& c : cases) {
        UTCollation holder(nullptr);
        // A fresh holder starts with the collation labelled "C"; after a refusal it is still there
        // and still compares, here "abc" equal to "ABC".
        EXPECT_EQ(holder.do_set_collation(1, c.locale, uca(), c.charset, nullptr, UTCollationTailoring(), 0), 0u)
            << c.what;
        EXPECT_EQ(holder.holds_icu_collation(), 0u) << c.what;
        EXPECT_STREQ(holder->collation->label, "C") << c.what;
        EXPECT_EQ(holder->trancmp(u8("abc"), u8("ABC")), 0) << c.what;
    }
}

TEST(HolderIcuBranch, ARefusalKeepsAnIcuCollationOpen) {
    std::unique_ptr<UTCollation> holder = icu_collation("UTF-8");
    // The locale has no ICU, so the build is refused; the collator already open stays and still
    // puts "été" before "ete2".
    EXPECT_EQ(
        holder->do_set_collation(1, &locale_without_icu(), uca(), row("UTF-8"), nullptr, UTCollationTailoring(), 0),
        0u);
    EXPECT_EQ(holder->holds_icu_collation(), 1u);
    EXPECT_NE(icu_of(*holder).collator, nullptr);
    EXPECT_LT((*holder)->trancmp(u8("\xC3\xA9t\xC3\xA9"), u8("ete2")), 0);
}

TEST(HolderIcuBranch, AHolderOfAnIcuCollationIsNotCopied) {
    std::unique_ptr<UTCollation> source = icu_collation("UTF-8");
    UTCollation copy(nullptr);
    // copy_from refuses a source holding an ICU collation and leaves the copy on its "C"
    // collation.
    EXPECT_EQ(copy.copy_from(*source), 0u);
    EXPECT_EQ(copy.holds_icu_collation(), 0u);
    EXPECT_STREQ(copy->collation->label, "C");
}

TEST(HolderIcuBranch, SwitchingToALegacyCollationClosesTheIcuOne) {
    std::unique_ptr<UTCollation> holder = icu_collation("ISO_8859-1:1987");
    UCollator* const first = icu_of(*holder).collator;
    // Records each collator closed while it lives.
    CountedCollatorCloses closes;
    // Moving to the case-ignoring C collation closes the ICU collator once, and the new collation
    // compares "abc" equal to "ABC".
    EXPECT_EQ(holder->set_c_collation(CASE_IGNORE), 1u);
    EXPECT_EQ(holder->holds_icu_collation(), 0u);
    EXPECT_EQ((*holder)->trancmp(u8("abc"), u8("ABC")), 0);
    EXPECT_EQ(closes.closed, (std::vector<UCollator*>{first}));
}

TEST(HolderIcuBranch, SwitchingToAnotherIcuCollationClosesTheFirstOnly) {
    std::unique_ptr<UTCollation> holder = icu_collation("UTF-8");
    UCollator* const first = icu_of(*holder).collator;
    CountedCollatorCloses closes;
    EXPECT_EQ(holder->do_set_collation(1, &locale_with_icu(), uca(), row("ISO_8859-1:1987"), nullptr,
                                       UTCollationTailoring(CASE_IGNORED), 0),
              1u);
    EXPECT_EQ(holder->holds_icu_collation(), 1u);
    // The first collator is closed at the switch; the second only when reset destroys the holder.
    EXPECT_EQ(closes.closed, (std::vector<UCollator*>{first}));
    UCollator* const second = icu_of(*holder).collator;
    holder.reset();
    EXPECT_EQ(closes.closed, (std::vector<UCollator*>{first, second}));
}

TEST(HolderIcuBranch, ARefusedSwitchClosesNothing) {
    std::unique_ptr<UTCollation> holder = icu_collation("UTF-8");
    CountedCollatorCloses closes;
    // The Shift_JIS build is refused without closing the open collator; only the later move to the
    // C collation closes it, hence one close in all.
    EXPECT_EQ(
        holder->do_set_collation(1, &locale_with_icu(), uca(), row("Shift_JIS"), nullptr, UTCollationTailoring(), 0),
        0u);
    EXPECT_EQ(holder->set_c_collation(UTCollationTailoring("PunctuationSensitivity=Ignore")), 1u);
    EXPECT_EQ(closes.closed.size(), 1u) << "only the switch that built something closes";
}

TEST(HolderIcuBranch, IcuRowsNeedTheProgramToInstallIcuCollations) {
    UTCollation holder(nullptr);
    // Removing the builder makes the ICU row be refused, the holder staying on "C";
    // install_icu_collations puts a builder back before the second try, which succeeds.
    UTCollation::install_icu_collation_builder(nullptr);
    EXPECT_EQ(holder.do_set_collation(1, &locale_with_icu(), uca(), row("UTF-8"), nullptr, UTCollationTailoring(), 0),
              0u);
    EXPECT_EQ(holder.holds_icu_collation(), 0u);
    EXPECT_STREQ(holder->collation->label, "C");
    install_icu_collations();
    EXPECT_EQ(holder.do_set_collation(1, &locale_with_icu(), uca(), row("UTF-8"), nullptr, UTCollationTailoring(), 0),
              1u);
    EXPECT_EQ(holder.holds_icu_collation(), 1u);
    EXPECT_EQ(holder->collation, uca());
}

}  // namespace
