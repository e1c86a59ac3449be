// Character-set rows found by label, code page and legacy id; their labels and byte-order marks.
#include "locale/all_label_kinds.h"
#include "locale/utlocale_base.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the row's index in _charset_info, or -1 for null, so a failed lookup compares against an
// expected -1.
int charset_row_of(const CharsetInfo* row) {
    return row == nullptr ? -1 : static_cast<int>(row - UTLocaleBase::_charset_info);
}

// Has no bounds check, so index must be below num_charsets().
const CharsetInfo* row(unsigned index) { return &UTLocaleBase::_charset_info[index]; }

struct LabelPair {
    const char* a;
    const char* b;
    // 1 when equal_charset_labels should call the two labels the same, else 0.
    unsigned equal;
};

// Blanks, dashes and underscores are dropped and ASCII letters folded: "-_ utf--8 _" becomes
// "utf8" and matches "UTF8". A dot stays, so "latin.1" differs, and a null on either side is never
// equal.
TEST(CharsetLabelRule, SkipsBlanksDashesAndUnderscoresAndFoldsAsciiLettersOnly) {
    const LabelPair cases[] = {
        {"latin-1", "latin1", 1},
        {"LATIN_1", "latin1", 1},
        {"latin 1", "latin1", 1},
        {"UTF8", "UTF-8", 1},
        {"  utf 8", "UTF-8", 1},
        {"-_ utf--8 _", "UTF8", 1},
        {"", "", 1},
        {" - ", "", 1},
        {"", "UTF-8", 0},
        {"utf", "utf8", 0},
        {"utf8x", "utf8", 0},
        {"latin1", "latin.1", 0},
        {"\xC4", "\xE4", 0},  // no folding beyond A-Z
        {"utf8", nullptr, 0},
        {nullptr, "utf8", 0},
    };
    for (const LabelPair& c : cases) {
        // A null label is printed as "(null)", because building a std::string from null is
        // undefined.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(equal_charset_labels(c.a, c.b), c.equal);
    }
}

struct LabelLookup {
    const char* label;
    uint32_t kinds;
    int row;  // -1: no row
};

// Rows are expected to be searched in order, with the first row that has a matching label of the
// requested kinds winning. "iso_1" is found at row 1 under the legacy kind but not under IANA
// alone. "sjis" finds row 6 with all kinds but row 7 under the legacy kind, and kinds 0 finds
// nothing.
TEST(CharsetLookup, FindsTheFirstRowWithALabelOfTheRequestedKinds) {
    const LabelLookup cases[] = {
        {"latin1", ALL_KINDS, 1},
        {"Latin-1", ALL_KINDS, 1},
        {"l1", ALL_KINDS, 1},
        {"ISO_8859-1", ALL_KINDS, 1},
        {"ISO-8859-1", ALL_KINDS, 1},
        {"819", ALL_KINDS, 1},
        {"iso_1", ALL_KINDS, 1},
        {"iso_1", CS_LABEL_IANA, -1},
        {"iso_1", CS_LABEL_LEGACY, 1},
        {"sjis", ALL_KINDS, 6},
        {"sjis", CS_LABEL_LEGACY, 7},
        {"TIS-620", ALL_KINDS, 23},
        {"TIS-620", CS_LABEL_WINDOWS, 39},
        {"950", ALL_KINDS, 25},
        {"cp950", ALL_KINDS, 25},
        {"UTF-16", ALL_KINDS, 54},
        {"UTF-16LE", ALL_KINDS, 54},
        {"UTF-16BE", ALL_KINDS, 55},
        {"  utf 8", ALL_KINDS, 53},
        {"utf8", CS_LABEL_IANA, 53},
        {"eucJP", ALL_KINDS, 8},
        {"GB18030", ALL_KINDS, 40},
        {"windows-1252", 0, -1},
        {"", ALL_KINDS, -1},
        {"no-such-set", ALL_KINDS, -1},
    };
    for (const LabelLookup& c : cases) {
        // No case label here is null; the null label is checked after the loop.
        SCOPED_TRACE(std::string(c.label) + " kinds " + std::to_string(c.kinds));
        EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromLabel(c.label, c.kinds)), c.row);
    }
    EXPECT_EQ(UTLocaleBase::GetCharsetInfoFromLabel(nullptr, ALL_KINDS), nullptr);
}

// Each label of each row must lead back to its own row, unless an earlier row holds the same
// label; shared lists those labels with the earlier row.
TEST(CharsetLookup, EveryLabelFindsItsOwnRowExceptTheSharedOnesWhichFindTheEarlierRow) {
    const std::pair<std::string, int> shared[] = {
        {"sjis", 6}, {"ibm-943_P15A-2003", 6}, {"TIS-620", 23}, {"cp874", 23}, {"950", 25}, {"cp950", 25},
    };
    for (unsigned index = 0; index < UTLocaleBase::num_charsets(); ++index) {
        // Each row's label list ends at an entry whose label is null.
        for (const a_charset_label* entry = row(index)->labels; entry->label != nullptr; ++entry) {
            SCOPED_TRACE(std::string(entry->label) + " of row " + std::to_string(index));
            int expected = static_cast<int>(index);
            for (const auto& [label, earlier] : shared) {
                if (label == entry->label) expected = earlier;
            }
            EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromLabel(entry->label, ALL_KINDS)), expected);
        }
    }
}

// Row 7 holds "sjis" only as a legacy label and row 6 holds it as an ICU label. "cp-932" matches a
// Windows label of row 6 under the label rule.
TEST(CharsetLookup, MatchLabelLooksOnlyAtLabelsOfTheGivenKinds) {
    EXPECT_EQ(row(7)->match_label("SJIS", CS_LABEL_LEGACY), 1u);
    EXPECT_EQ(row(7)->match_label("SJIS", CS_LABEL_ICU), 0u);
    EXPECT_EQ(row(6)->match_label("sjis", CS_LABEL_ICU), 1u);
    EXPECT_EQ(row(6)->do_match_label("cp-932", CS_LABEL_WINDOWS), 1u);
    EXPECT_EQ(row(6)->match_label(nullptr, ALL_KINDS), 0u);
}

struct SafeLabelCase {
    // -1 passes a null row to safe_label.
    int row;  // -1: a null row
    uint32_t kind;
    const char* label;
};

// A kind that is not a primary kind falls back, as Windows does on row 1, and so do several bits
// at once, as ICU|JAVA does on row 2. A null row gives "unknown".
TEST(CharsetSafeLabel, GivesThePrimaryLabelOfTheKindElseTheRegisteredName) {
    const SafeLabelCase cases[] = {
        {54, CS_LABEL_IANA, "UTF-16LE"},
        {7, CS_LABEL_JAVA, "Shift_JIS"},  // no Java name: falls back
        {7, CS_LABEL_LEGACY, "sjis"},
        {1, CS_LABEL_ICU, "ISO-8859-1"},
        {1, CS_LABEL_MIME, "ISO-8859-1"},
        {1, CS_LABEL_IANA_ALIAS, "ISO_8859-1:1987"},
        {1, CS_LABEL_WINDOWS, "ISO_8859-1:1987"},  // not a primary kind
        {0, CS_LABEL_LEGACY, "ANSI_X3.4-1968"},
        {8, CS_LABEL_JAVA, "EUC-JP"},
        {2, CS_LABEL_ICU | CS_LABEL_JAVA, "IBM850"},  // several bits are no kind
        {-1, CS_LABEL_IANA, "unknown"},
    };
    for (const SafeLabelCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " kind " + std::to_string(c.kind));
        EXPECT_STREQ(CharsetInfo::safe_label(c.row < 0 ? nullptr : row(c.row), c.kind), c.label);
    }
}

// Code page 950 finds row 24, while the label "950" finds row 25. Negative ids are valid keys
// here: code page -1 finds row 4 and legacy id -4 finds row 53.
TEST(CharsetLookup, CodePageAndLegacyIdFindTheFirstRowHoldingThem) {
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromMicrosoftCID(932)), 6);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromMicrosoftCID(950)), 24);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromMicrosoftCID(65001)), 53);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromMicrosoftCID(-1)), 4);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromMicrosoftCID(12345)), -1);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromLegacyLibCID(6)), 7);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromLegacyLibCID(932)), 6);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromLegacyLibCID(-4)), 53);
    EXPECT_EQ(charset_row_of(UTLocaleBase::GetCharsetInfoFromLegacyLibCID(99999)), -1);
}

// A null label is accepted, but an empty one is not. Letter case does not matter here, yet the
// label rule does not apply, so "none " and "un-known" are refused.
TEST(CharsetLookup, NoneNullUnspecifiedAndUnknownStandForNoCharacterSet) {
    const std::pair<const char*, unsigned> cases[] = {
        {nullptr, 1}, {"none", 1},  {"NULL", 1},     {"Unspecified", 1}, {"UNKNOWN", 1},
        {"", 0},      {"none ", 0}, {"un-known", 0}, {"utf8", 0},
    };
    for (const auto& [label, acceptable] : cases) {
        SCOPED_TRACE(label ? label : "(null)");
        EXPECT_EQ(UTLocaleBase::isAcceptableUnknownCharsetLabel(label), acceptable);
    }
}

// The label rule applies here, so "utf 16 oe" counts. Bare "UTF-16", UTF-32 and a trailing extra
// letter do not.
TEST(CharsetLabels, ExplicitEndianUtf16LabelsAreRecognisedUnderTheLabelRule) {
    const std::pair<const char*, unsigned> cases[] = {
        {"UTF-16BE", 1}, {"utf_16le", 1},  {"UTF16PE", 1}, {"utf 16 oe", 1}, {"UTF-16", 0},
        {"UTF-32BE", 0}, {"UTF-16BEX", 0}, {"", 0},        {nullptr, 0},
    };
    for (const auto& [label, explicit_endian] : cases) {
        SCOPED_TRACE(label ? label : "(null)");
        EXPECT_EQ(CharsetInfo::is_UTF16_explicit_endian_label(label), explicit_endian);
    }
}

struct BomCase {
    std::string bytes;
    unsigned length;
    // The mark length expected when get_BOM_length reads length bytes of bytes.
    unsigned bom_length;
};

// A mark counts only when all of its bytes lie within length. "\xEF\xBB\xBF" checked with length 2
// gives 0, and a null pointer gives 0 whatever the length.
TEST(CharsetBom, MarkLengthNeedsTheWholeMarkWithinTheGivenLength) {
    const BomCase cases[] = {
        {"\xFE\xFF", 2, 2},     {"\xFF\xFE", 2, 2}, {"\xFF\xFE\x00", 3, 2},
        {"\xEF\xBB\xBF", 3, 3}, {"\xEF\xBB", 2, 0}, {"\xEF\xBB\xBF", 2, 0},
        {"\xFE", 1, 0},         {"\xFE\xFF", 1, 0}, {"ABC", 3, 0},
        {"\xBB\xEF\xBF", 3, 0}, {"", 0, 0},
    };
    for (const BomCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " length " + std::to_string(c.length));
        EXPECT_EQ(CharsetInfo::get_BOM_length(c.bytes.data(), c.length), c.bom_length);
    }
    EXPECT_EQ(CharsetInfo::get_BOM_length(nullptr, 3), 0u);
}

TEST(CharsetBom, OnlyTheUtf8AndUtf16RowsHaveAMark) {
    const std::pair<unsigned, std::string> cases[] = {
        {53, "\xEF\xBB\xBF"}, {54, "\xFF\xFE"}, {55, "\xFE\xFF"}, {1, ""}, {56, ""}, {6, ""},
    };
    for (const auto& [index, mark] : cases) {
        SCOPED_TRACE("row " + std::to_string(index));
        // The value 99 shows that get_BOM overwrites the length with 0 for rows that have no mark.
        unsigned length = 99;
        const unsigned char* bom = row(index)->get_BOM(&length);
        ASSERT_EQ(length, mark.size());
        if (mark.empty()) {
            EXPECT_EQ(bom, nullptr);
        } else {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bom), length), mark);
        }
    }
    // A null length pointer still returns row 53's mark.
    EXPECT_NE(row(53)->get_BOM(nullptr), nullptr);
}

}  // namespace
