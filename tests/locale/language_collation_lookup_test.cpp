// Language and collation rows found by label and id, a language mask as text,
// default collations of a character set and the listing order of collations.
#include "locale/all_label_kinds.h"
#include "locale/utlocale_base.h"
#include "locale/zorcollationiterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Turns a row pointer into its index in UTLocaleBase::_language_info by pointer subtraction, so
// the tests can compare rows as plain numbers. A null row maps to -1, which no index can take, so
// "not found" fits in the same case tables as real rows.
int language_row_of(const LanguageInfo* row) {
    return row == nullptr ? -1 : static_cast<int>(row - UTLocaleBase::_language_info);
}

// A missing collation reads "(none)", so a null result can be compared as a string beside real
// labels, and a failed check prints a label instead of an address.
std::string label_of(const CollationInfo* row) { return row == nullptr ? "(none)" : row->label; }

// ALL_KINDS lets a label of any kind find the character set.
const CharsetInfo* charset(const char* label) { return UTLocaleBase::GetCharsetInfoFromLabel(label, ALL_KINDS); }

const LanguageInfo* language(const char* label) { return UTLocaleBase::GetLanguageInfoFromLabel(label); }

TEST(LanguageLookup, LabelAlternateLabelOrIsoCodeFindTheRowInAnyAsciiCase) {
    // Pairs of label and expected row. "ENGLISH" shows that case is folded, "Portugue" and
    // "SIMPCHIN" that alternate labels match, and "en", "tw" and "th" that ISO codes match.
    // "english " with its trailing space finds nothing, so the label is not trimmed.
    const std::pair<const char*, int> cases[] = {
        {"ENGLISH", 0},   {"us_english", 0}, {"en", 0}, {"French", 1}, {"Portugue", 6},  {"tw", 12},
        {"SIMPCHIN", 13}, {"th", 25},        {"", -1},  {"xx", -1},    {"english ", -1},
    };
    for (const auto& [label, expected] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(language_row_of(UTLocaleBase::GetLanguageInfoFromLabel(label)), expected);
    }
    // A null label gives a null row.
    EXPECT_EQ(UTLocaleBase::GetLanguageInfoFromLabel(nullptr), nullptr);
}

// Ids 0 to 25 reach the row of the same index. Row 26, the empty row, has no language id, and
// negative ids find nothing.
TEST(LanguageLookup, LanguageIdsReachRowsZeroToTwentyFiveOnly) {
    EXPECT_EQ(language_row_of(UTLocaleBase::GetLanguageInfoFromZorLID(0)), 0);
    EXPECT_EQ(language_row_of(UTLocaleBase::GetLanguageInfoFromZorLID(25)), 25);
    EXPECT_EQ(UTLocaleBase::GetLanguageInfoFromZorLID(26), nullptr);
    EXPECT_EQ(UTLocaleBase::GetLanguageInfoFromZorLID(-1), nullptr);
}

TEST(LanguageLookup, OnlyTheEmptyRowHasAPlatformId) {
    // Only the empty row at index 26 answers platform id 0. The other rows hold -1, yet -1 finds
    // nothing, so -1 is never matched as an id.
    EXPECT_EQ(language_row_of(UTLocaleBase::GetLanguageInfoFromPlatformLID(0)), 26);
    EXPECT_EQ(UTLocaleBase::GetLanguageInfoFromPlatformLID(-1), nullptr);
    EXPECT_EQ(UTLocaleBase::GetLanguageInfoFromPlatformLID(1), nullptr);
}

TEST(LanguageSafeLabel, GivesTheIsoCodeForKindFourElseTheLabel) {
    const LanguageInfo* japanese = UTLocaleBase::GetLanguageInfoFromZorLID(4);
    EXPECT_STREQ(LanguageInfo::safe_label(japanese, LANGUAGE_LABEL_ISO), "ja");
    EXPECT_STREQ(LanguageInfo::safe_label(japanese, 1), "japanese");
    EXPECT_STREQ(LanguageInfo::safe_label(nullptr, LANGUAGE_LABEL_ISO), "unknown");
    // The empty row has no texts, so both kinds of label fall back to "unknown", as a null row
    // does.
    const LanguageInfo* empty_row = UTLocaleBase::GetLanguageInfoFromPlatformLID(0);
    EXPECT_STREQ(LanguageInfo::safe_label(empty_row, LANGUAGE_LABEL_ISO), "unknown");
    EXPECT_STREQ(LanguageInfo::safe_label(empty_row, 1), "unknown");
}

// mask selects language bits. A null separator puts nothing between codes. size is the buffer's
// byte count, terminator included. result is 1 when the whole list fit and 0 when it was cut.
struct LanguagesListCase {
    uint32_t mask;
    const char* separator;
    unsigned size;
    unsigned result;
    const char* text;
};

TEST(CollationLanguagesList, WritesIsoCodesFromTheHighestBitDownAndStopsWhenAPieceDoesNotFit) {
    // In 0x60001 the set bits are 18, 17 and 0, written highest first as hu, cs, en. "hu,cs,en"
    // needs 8 bytes plus the terminator, so size 9 fits. Size 8 keeps 7 characters and answers 0,
    // size 4 keeps "hu," and size 1 keeps only the terminator.
    const LanguagesListCase cases[] = {
        {0x60001, ",", 64, 1, "hu,cs,en"},
        {0x60001, ", ", 64, 1, "hu, cs, en"},
        {0x60001, nullptr, 64, 1, "hucsen"},
        {0x2000001, ",", 64, 1, "th,en"},
        {0xFC000001, ",", 64, 1, "en"},  // bits above 25 are no languages
        {0, ",", 64, 1, ""},
        {0x60001, ",", 9, 1, "hu,cs,en"},
        {0x60001, ",", 8, 0, "hu,cs,e"},
        {0x60001, ",", 4, 0, "hu,"},
        {0x60001, ",", 1, 0, ""},
    };
    for (const LanguagesListCase& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask) + " size " + std::to_string(c.size));
        char out[64];
        // Prefilling with 'x' exposes any byte written past size. A missing terminator would also
        // show up, because EXPECT_STREQ would then read the 'x' bytes.
        std::fill(std::begin(out), std::end(out), 'x');
        EXPECT_EQ(CollationInfo::GetLanguagesList(out, c.size, c.separator, c.mask), c.result);
        EXPECT_STREQ(out, c.text);
        // Size 64 fills the whole buffer, so that case has no byte after it to check.
        if (c.size < sizeof out) {
            EXPECT_EQ(out[c.size], 'x') << "wrote past the given size";
        }
    }
    // A null buffer answers 0. Size 0 answers 0 and writes nothing, not even a terminator.
    EXPECT_EQ(CollationInfo::GetLanguagesList(nullptr, 8, ",", 0x1), 0u);
    char untouched = 'x';
    EXPECT_EQ(CollationInfo::GetLanguagesList(&untouched, 0, ",", 0x1), 0u);
    EXPECT_EQ(untouched, 'x');
}

// Unlike charset labels, collation labels keep their separators, so "UTF-8BIN" misses "UTF8BIN"
// even though case is folded.
TEST(CollationLookup, LabelsMatchInAnyAsciiCaseWithoutSeparatorFolding) {
    EXPECT_EQ(label_of(UTLocaleBase::GetCollationInfoFromLabel("uca")), "UCA");
    EXPECT_EQ(label_of(UTLocaleBase::GetCollationInfoFromLabel("utf8bin")), "UTF8BIN");
    EXPECT_EQ(label_of(UTLocaleBase::GetCollationInfoFromLabel("Internal")), "internal");
    EXPECT_EQ(UTLocaleBase::GetCollationInfoFromLabel("UTF-8BIN"), nullptr);
    EXPECT_EQ(UTLocaleBase::GetCollationInfoFromLabel(""), nullptr);
    EXPECT_EQ(UTLocaleBase::GetCollationInfoFromLabel(nullptr), nullptr);
    EXPECT_EQ(label_of(UTLocaleBase::GetDefaultCollation()), "ISO_BINENG");
}

struct DefaultCollationCase {
    const char* charset;   // nullptr: a null row
    const char* language;  // nullptr: a null row
    const char* collation;
};

TEST(CollationLookup, DefaultCollationOfALanguageForACharacterSet) {
    // 1252LATIN1's default mask 0x8001C7 has bit 1 set, so french (row 1) gets it. ISO1LATIN1's
    // mask 0x800FCF lacks bit 4, so japanese (row 4) gets "(none)" on ISO-8859-1. A null language
    // still finds 1252LATIN1.
    const DefaultCollationCase cases[] = {
        {"windows-1252", "us_english", "1252LATIN1"},
        {"windows-1252", "french", "1252LATIN1"},
        {"windows-1252", nullptr, "1252LATIN1"},
        {"ISO_8859-1:1987", "us_english", "ISO1LATIN1"},
        {"ISO_8859-1:1987", "japanese", "(none)"},
        {"UTF-8", "japanese", "UTF8BIN"},
        {"UTF-8", "thai", "UTF8BIN"},
        {"GB18030", "chinese", "936ZHO"},  // sorts as GBK
        {"GBK", "chinese", "936ZHO"},
        {"Shift_JIS", "japanese", "SJIS2"},
        {"Windows-31J", "japanese", "932JPN"},
        {"EUC-JP", "japanese", "EUC_JAPAN"},
        {"windows-1250", "polish", "1250POL"},
        {"windows-1250", "german", "(none)"},
        {"UTF-16LE", "english", "(none)"},
        {nullptr, "english", "(none)"},
    };
    for (const DefaultCollationCase& c : cases) {
        SCOPED_TRACE(std::string(c.charset ? c.charset : "(null)") + " / " + (c.language ? c.language : "(null)"));
        const CharsetInfo* cs = c.charset ? charset(c.charset) : nullptr;
        const LanguageInfo* lang = c.language ? language(c.language) : nullptr;
        // These asserts make sure every "(none)" comes from GetCollationInfoFromCharsetLang and
        // not from a label that failed to resolve.
        ASSERT_EQ(cs == nullptr, c.charset == nullptr);
        ASSERT_EQ(lang == nullptr, c.language == nullptr);
        EXPECT_EQ(label_of(UTLocaleBase::GetCollationInfoFromCharsetLang(cs, lang)), c.collation);
    }
    // UTF8BIN's default mask covers bits 0 to 25. Even so, UTF-8 with the empty row finds nothing,
    // although UTF-8 with japanese finds UTF8BIN.
    const LanguageInfo* empty_row = UTLocaleBase::GetLanguageInfoFromPlatformLID(0);
    EXPECT_EQ(UTLocaleBase::GetCollationInfoFromCharsetLang(charset("UTF-8"), empty_row), nullptr);
}

// Builds a bare row with only a label and a listing flag, so the comparator can be tested on
// labels that are not in the table.
CollationInfo listing_row(const char* label, uint8_t listing_flag) {
    return CollationInfo{label, nullptr, nullptr, nullptr, 0, 0, 0, listing_flag, COLLATION_TYPE_LEGACY, 0};
}

// compare_collations takes pointers to element pointers, which is what qsort hands it when sorting
// an array of CollationInfo*. The wrapper supplies that extra level.
int compare(const CollationInfo& a, const CollationInfo& b) {
    const CollationInfo* pa = &a;
    const CollationInfo* pb = &b;
    return ZORCollationIterator::compare_collations(&pa, &pb);
}

TEST(CollationListingOrder, ListingFlagThenLeadingNumbersThenLabelsInAnyCase) {
    std::vector<const CollationInfo*> rows;
    for (const char* label : {"UTF8", "850LATIN1", "internal", "1252LATIN1", "UCA", "437LATIN1", "ISO_1", "SJIS",
                              "1252BIN", "1250LATIN2"}) {
        rows.push_back(UTLocaleBase::GetCollationInfoFromLabel(label));
        ASSERT_NE(rows.back(), nullptr) << label;
    }
    // The expected order puts ISO_1 and UCA before 437LATIN1. That follows from the listing flag
    // coming first: rows with flag 0 sort ahead of rows with flag 1. Within each flag, rows with a
    // leading number come first, in numeric order, and the labels break ties.
    std::qsort(rows.data(), rows.size(), sizeof rows[0], ZORCollationIterator::compare_collations);
    std::vector<std::string> order;
    for (const CollationInfo* row : rows)
        order.push_back(row->label);
    EXPECT_EQ(order, (std::vector<std::string>{"1250LATIN2", "1252BIN", "1252LATIN1", "ISO_1", "UCA", "437LATIN1",
                                               "850LATIN1", "internal", "SJIS", "UTF8"}));
}

// The answers are exactly -1, 0 or 1, not just their signs. "Alpha" equals "ALPHA" because case is
// ignored.
TEST(CollationListingOrder, AnswersMinusOneZeroOrOneAndSaturatesHugeNumbers) {
    const CollationInfo a = listing_row("Alpha", 0), z = listing_row("zulu", 0), a_again = listing_row("ALPHA", 0);
    EXPECT_EQ(compare(a, z), -1);
    EXPECT_EQ(compare(z, a), 1);
    EXPECT_EQ(compare(a, a_again), 0);
    // The same label with listing flag 1 sorts after flag 0.
    EXPECT_EQ(compare(listing_row("x", 1), listing_row("x", 0)), 1);
    EXPECT_EQ(compare(listing_row("2X", 0), listing_row("10X", 0)), -1);  // by number, not by text
    // A label starting with a number comes before one without, in either argument order.
    EXPECT_EQ(compare(listing_row("9Z", 0), listing_row("A", 0)), -1);
    EXPECT_EQ(compare(listing_row("A", 0), listing_row("9Z", 0)), 1);
    const CollationInfo huge_b = listing_row("99999999999999999999999b", 0);
    const CollationInfo huge_a = listing_row("99999999999999999999999A", 0);
    const CollationInfo small = listing_row("4294967294X", 0);
    // Both 24-digit prefixes reach the same capped value, so "b" against "A" decides the order,
    // ignoring case.
    EXPECT_EQ(compare(huge_b, huge_a), 1);  // both saturate: the labels decide
    // 4294967294 stays below the capped value.
    EXPECT_EQ(compare(small, huge_a), -1);
}

}  // namespace
