// The static locale tables: pinned rows and the invariants every row keeps.
#include "locale/locale_tables.h"

#include "locale/utlocale_base.h"
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// These checks pin the table sizes at compile time. known_locales' 693 includes the terminating
// entry, and the two UTLocaleBase counts must equal their table sizes.
static_assert(std::size(charset_info_table) == 57);
static_assert(std::size(language_info_table) == 27);
static_assert(std::size(collation_info_table) == 70);
static_assert(std::size(known_locales) == 693);
static_assert(UTLocaleBase::num_charsets() == 57);
static_assert(UTLocaleBase::num_zor_collations() == 70);

// A null text reads "-", so the case tables can write "-" for an absent text.
std::string text_or_none(const char* text) { return text ? text : "-"; }

// A primary that points at its list's terminator has a null label and so reads "-", meaning the
// row has no label of that kind.
std::string primary(const a_charset_label* entry) { return text_or_none(entry->label); }

// Bounds of a row's label list, terminator excluded.
const a_charset_label* labels_end(const CharsetInfo& row) {
    // This relies on every list ending in an entry with a null label.
    const a_charset_label* entry = row.labels;
    while (entry->label)
        ++entry;
    return entry;
}

// The form under which two labels match: ' ', '-' and '_' dropped, A-Z folded to a-z.
std::string label_rule_key(const char* label) {
    // For example, "ISO_8859-1" gives "iso88591" and "iso-8859-1" gives the same key.
    std::string key;
    for (const char* p = label; *p; ++p) {
        if (*p == ' ' || *p == '-' || *p == '_') continue;
        key += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p + ('a' - 'A')) : *p;
    }
    return key;
}

// From row 26 on, id is row plus one, because id 26 is skipped. A code_page of -1 marks a row
// without one.
struct CharsetCase {
    unsigned row;
    unsigned id;
    unsigned min_bytes, max_bytes;
    std::vector<uint8_t> substitution;
    int32_t code_page, legacy_id;
    // kinds 0x1, 0x2, 0x4, 0x80, 0x8, 0x100
    const char* iana;
    const char* iana_alias;
    const char* mime;
    const char* icu;
    const char* java;
    const char* legacy;
};

const CharsetCase PINNED_CHARSETS[] = {
    {0, 0, 1, 1, {0x1A}, 20127, 0, "ANSI_X3.4-1968", "ANSI_X3.4-1968", "US-ASCII", "US-ASCII", "ASCII", "-"},
    {1,
     1,
     1,
     1,
     {0x1A},
     28591,
     1,
     "ISO_8859-1:1987",
     "ISO_8859-1:1987",
     "ISO-8859-1",
     "ISO-8859-1",
     "ISO-8859-1",
     "iso_1"},
    {4, 4, 1, 1, {0x1A}, -1, 4, "hp-roman8", "hp-roman8", "-", "ibm-1051_P100-1995", "-", "roman8"},
    {6, 6, 1, 2, {0xFC, 0xFC}, 932, 932, "Windows-31J", "Windows-31J", "-", "ibm-943_P15A-2003", "cp943c", "cp932"},
    {7, 7, 1, 2, {0xFC, 0xFC}, 932, 6, "Shift_JIS", "Shift_JIS", "Shift_JIS", "ibm-943_P15A-2003", "-", "sjis"},
    {8,
     8,
     1,
     3,
     {0xF4, 0xFE},
     51932,
     7,
     "Extended_UNIX_Code_Packed_Format_for_Japanese",
     "Extended_UNIX_Code_Packed_Format_for_Japanese",
     "EUC-JP",
     "ibm-33722_P12A-1999",
     "EUC-JP",
     "eucjis"},
    {24, 24, 1, 2, {0xA1, 0x48}, 950, 47, "Big5-HKSCS", "-", "-", "ibm-1375_P100-2003", "MS950_HKSCS", "big5hk"},
    {26, 27, 1, 2, {0xAF, 0xFE}, 51949, 36, "EUC-KR", "EUC-KR", "EUC-KR", "ibm-970_P110-1995", "EUC-KR", "eucksc"},
    {40, 41, 1, 4, {0x1A}, 54936, 48, "GB18030", "GB18030", "-", "gb18030", "-", "-"},
    {46,
     47,
     1,
     1,
     {0x1A},
     1252,
     1252,
     "windows-1252",
     "windows-1252",
     "-",
     "ibm-5348_P100-1997",
     "windows-1252",
     "cp1252"},
    {53, 54, 1, 4, {0xEF, 0xBF, 0xBD}, 65001, -4, "UTF-8", "UTF-8", "UTF-8", "UTF-8", "UTF-8", "utf8"},
    {54, 55, 2, 2, {0xFD, 0xFF}, -1, -1, "UTF-16LE", "UTF-16LE", "UTF-16LE", "UTF-16LE", "UTF-16LE", "utf16"},
    {55, 56, 2, 2, {0xFF, 0xFD}, -1, -1, "UTF-16BE", "UTF-16BE", "UTF-16BE", "UTF-16BE", "UTF-16BE", "-"},
    {56, 57, 1, 4, {0xEF, 0xBF, 0xBD}, 65001, -4, "CESU-8", "CESU-8", "-", "CESU-8", "-", "-"},
};

TEST(LocaleCharsetTable, PinnedRowsHoldTheirIdsWidthsSubstitutionsCodePagesAndPrimaryLabels) {
    for (const CharsetCase& expected : PINNED_CHARSETS) {
        SCOPED_TRACE("row " + std::to_string(expected.row));
        const CharsetInfo& row = charset_info_table[expected.row];
        EXPECT_EQ(row.id, expected.id);
        EXPECT_EQ(row.min_bytes_per_char, expected.min_bytes);
        EXPECT_EQ(row.max_bytes_per_char, expected.max_bytes);
        ASSERT_EQ(row.substitution_length, expected.substitution.size());
        EXPECT_EQ(std::vector<uint8_t>(row.substitution, row.substitution + row.substitution_length),
                  expected.substitution);
        EXPECT_EQ(row.microsoft_code_page, expected.code_page);
        EXPECT_EQ(row.legacy_lib_id, expected.legacy_id);
        EXPECT_EQ(primary(row.iana_label), expected.iana);
        EXPECT_EQ(primary(row.iana_alias_label), expected.iana_alias);
        EXPECT_EQ(primary(row.mime_label), expected.mime);
        EXPECT_EQ(primary(row.icu_label), expected.icu);
        EXPECT_EQ(primary(row.java_label), expected.java);
        EXPECT_EQ(primary(row.legacy_label), expected.legacy);
    }
}

// latin1's first entry "819" has kind 0x8, the Java kind. The legacy label "iso_1" sits at index
// 11 of its 14 entries, since the list is sorted by byte rather than by kind.
TEST(LocaleCharsetTable, LabelListsKeepTheirOrderAndKinds) {
    const CharsetInfo& latin1 = charset_info_table[1];
    ASSERT_STREQ(latin1.labels[0].label, "819");
    EXPECT_EQ(latin1.labels[0].kinds, 0x8u);
    ASSERT_STREQ(latin1.labels[11].label, "iso_1");
    EXPECT_EQ(latin1.labels[11].kinds, CS_LABEL_LEGACY);
    EXPECT_EQ(labels_end(latin1) - latin1.labels, 14);

    const CharsetInfo& utf16 = charset_info_table[54];
    ASSERT_STREQ(utf16.labels[0].label, "UTF-16");
    // 0x8F combines the IANA, alias, MIME, ICU and Java kinds.
    EXPECT_EQ(utf16.labels[0].kinds, 0x8Fu);
    EXPECT_EQ(labels_end(utf16) - utf16.labels, 7);

    const CharsetInfo& shift_jis = charset_info_table[7];
    ASSERT_STREQ(shift_jis.labels[0].label, "MS_Kanji");
    EXPECT_EQ(shift_jis.labels[0].kinds, 0x1Au);  // a Java name, though the row has no primary Java label
}

// 57 unique ids below CHARSET_ID_LIMIT, with 26 missing, fill 0 to 57. The last four rows hold the
// named UTF and CESU ids.
TEST(LocaleCharsetTable, IdsAreUniqueAndRunFromZeroTo57Without26) {
    std::set<unsigned> ids;
    for (const CharsetInfo& row : charset_info_table) {
        EXPECT_LT(row.id, CHARSET_ID_LIMIT);
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << unsigned{row.id} << " repeats";
    }
    EXPECT_EQ(ids.size(), 57u);
    EXPECT_EQ(ids.count(26), 0u);
    EXPECT_EQ(charset_info_table[53].id, CHARSET_ID_UTF8);
    EXPECT_EQ(charset_info_table[54].id, CHARSET_ID_UTF16_NATIVE);
    EXPECT_EQ(charset_info_table[55].id, CHARSET_ID_UTF16_OTHER);
    EXPECT_EQ(charset_info_table[56].id, CHARSET_ID_CESU8);
}

// A primary must lie inside its row's list or at the terminator. The bounds are asserted before
// entry->kinds is read. A primary equal to end means no label of that kind. Only the IANA and ICU
// primaries must always be present.
TEST(LocaleCharsetTable, EveryPrimaryLabelIsInItsRowsListWithItsKindOrIsTheTerminator) {
    for (const CharsetInfo& row : charset_info_table) {
        SCOPED_TRACE(row.iana_label->label);
        const a_charset_label* end = labels_end(row);
        const std::pair<const a_charset_label*, uint32_t> primaries[] = {
            {row.iana_label, CS_LABEL_IANA}, {row.iana_alias_label, CS_LABEL_IANA_ALIAS},
            {row.mime_label, CS_LABEL_MIME}, {row.icu_label, CS_LABEL_ICU},
            {row.java_label, CS_LABEL_JAVA}, {row.legacy_label, CS_LABEL_LEGACY}};
        for (const auto& [entry, kind] : primaries) {
            ASSERT_GE(entry, row.labels);
            ASSERT_LE(entry, end);
            if (entry != end) {
                EXPECT_NE(entry->kinds & kind, 0u) << entry->label;
            }
        }
        EXPECT_NE(row.iana_label, end);
        EXPECT_NE(row.icu_label, end);
    }
}

// strcmp orders by byte, so uppercase labels come before lowercase ones. A strictly increasing
// order also rules out two identical labels within a row.
TEST(LocaleCharsetTable, LabelsAreSortedByByteAndCarryOnlyKnownKinds) {
    for (const CharsetInfo& row : charset_info_table) {
        for (const a_charset_label* entry = row.labels; entry->label; ++entry) {
            SCOPED_TRACE(entry->label);
            EXPECT_EQ(entry->kinds & ~CS_LABEL_ALL_KINDS, 0u);
            EXPECT_NE(entry->kinds, 0u);
            if (entry->kinds & CS_LABEL_ICU_CANONICAL) {
                EXPECT_NE(entry->kinds & CS_LABEL_ICU, 0u);
            }
            if (entry != row.labels) {
                EXPECT_LT(std::strcmp(entry[-1].label, entry->label), 0);
            }
        }
    }
}

// A row's keys are added only after the whole row is scanned, so two labels of the same row that
// share a key do not count as shared. The expected list holds labels whose key already appeared in
// an earlier row, in table order.
TEST(LocaleCharsetTable, OnlyTheSixKnownLabelsAreSharedBetweenRows) {
    std::vector<std::string> shared;
    std::set<std::string> seen_in_earlier_rows;
    for (const CharsetInfo& row : charset_info_table) {
        std::set<std::string> keys;
        for (const a_charset_label* entry = row.labels; entry->label; ++entry) {
            if (seen_in_earlier_rows.count(label_rule_key(entry->label))) shared.push_back(entry->label);
            keys.insert(label_rule_key(entry->label));
        }
        seen_in_earlier_rows.insert(keys.begin(), keys.end());
    }
    EXPECT_EQ(shared, (std::vector<std::string>{"ibm-943_P15A-2003", "sjis", "TIS-620", "cp874", "950", "cp950"}));
}

// Every row is 1 to 4 bytes wide and carries a substitution of 1 to 3 bytes.
TEST(LocaleCharsetTable, ByteWidthsAndSubstitutionsAreConsistent) {
    for (const CharsetInfo& row : charset_info_table) {
        SCOPED_TRACE(row.iana_label->label);
        EXPECT_GE(row.min_bytes_per_char, 1);
        EXPECT_LE(row.min_bytes_per_char, row.max_bytes_per_char);
        EXPECT_LE(row.max_bytes_per_char, 4);
        EXPECT_GE(row.substitution_length, 1);
        EXPECT_LE(row.substitution_length, 3);
    }
}

TEST(LocaleLanguageTable, RowsHoldLabelsAlternatesAndIsoCodes) {
    struct LanguageCase {
        unsigned row;
        const char* label;
        const char* alternate;
        const char* iso;
    };
    const LanguageCase cases[] = {
        {0, "us_english", "english", "en"},  {1, "french", "-", "fr"},         {4, "japanese", "-", "ja"},
        {6, "portuguese", "portugue", "pt"}, {9, "norwegian", "norweg", "no"}, {12, "tchinese", "tradchin", "tw"},
        {13, "chinese", "simpchin", "zh"},   {20, "hebrew", "-", "he"},        {25, "thai", "-", "th"},
    };
    for (const LanguageCase& expected : cases) {
        const LanguageInfo& row = language_info_table[expected.row];
        // Every named language row has platform id -1.
        EXPECT_EQ(row.platform_id, -1) << expected.label;
        EXPECT_EQ(text_or_none(row.label), expected.label);
        EXPECT_EQ(text_or_none(row.alternate_label), expected.alternate);
        EXPECT_EQ(text_or_none(row.iso_code), expected.iso);
    }
}

TEST(LocaleLanguageTable, LastRowIsTheEmptyLanguageWithPlatformIdZero) {
    const LanguageInfo& empty = language_info_table[26];
    EXPECT_EQ(empty.platform_id, 0);
    EXPECT_EQ(empty.label, nullptr);
    EXPECT_EQ(empty.alternate_label, nullptr);
    EXPECT_EQ(empty.iso_code, nullptr);
    for (unsigned row = 0; row < 26; ++row)
        EXPECT_EQ(language_info_table[row].platform_id, -1);
}

// type holds a character, 'L' or 'I'. The invariants test shows that 'I' is COLLATION_TYPE_ICU,
// found only on UCA. charset_row indexes charset_info_table, and rows are compared by address.
TEST(LocaleCollationTable, PinnedRowsHoldTheirCharsetsSortOrdersMasksAndIds) {
    struct CollationCase {
        unsigned row;
        const char* label;
        int charset_row;  // -1 for none
        const char* case_sensitive;
        const char* case_insensitive;
        uint32_t languages, default_for, description;
        uint8_t listing, type;
    };
    const CollationCase cases[] = {
        {0, "C", 0, "-", "-", 0x1, 0x1, 14720, 1, 'L'},
        {1, "UCA", -1, "-", "-", 0x3FFFFFF, 0, 14721, 0, 'I'},
        {2, "1250LATIN2", 44, "bin_cp1250", "bin_cp1250", 0x60001, 0x60001, 13666, 0, 'L'},
        {6, "1252LATIN1", 46, "dictionary_iso_1", "nocase_iso_1", 0x8001C7, 0x8001C7, 13669, 0, 'L'},
        {12, "1253ELL", 47, "elldict_iso88597", "bin_iso88597", 0x80001, 0x80001, 13670, 0, 'L'},
        {49, "936ZHO", 41, "bin_cp936", "bin_cp936", 0x2001, 0x2001, 13673, 0, 'L'},
        {55, "EUC_JAPAN", 8, "bin_eucjis", "bin_eucjis", 0x11, 0x11, 13680, 0, 'L'},
        {58, "ISO1LATIN1", 1, "bin_iso_1", "bin_iso_1", 0x800FCF, 0x800FCF, 13678, 0, 'L'},
        {61, "ISO_BINENG", 1, "bin_iso_1", "bin_iso_1", 0x800FCF, 0, 13677, 0, 'L'},
        {63, "UTF8BIN", 53, "bin_utf8", "bin_utf8", 0x3FFFFFF, 0x3FFFFFF, 17074, 0, 'L'},
        {64, "CESU8BIN", 56, "bin_utf8", "bin_utf8", 0x3FFFFFF, 0, 27001, 0, 'L'},
        {69, "internal", 2, "dictionary_cp850", "nocase_cp850", 0x1, 0, 13736, 1, 'L'},
    };
    for (const CollationCase& expected : cases) {
        SCOPED_TRACE(expected.label);
        const CollationInfo& row = collation_info_table[expected.row];
        EXPECT_STREQ(row.label, expected.label);
        if (expected.charset_row < 0) {
            EXPECT_EQ(row.charset, nullptr);
        } else {
            EXPECT_EQ(row.charset, &charset_info_table[expected.charset_row]);
        }
        EXPECT_EQ(text_or_none(row.case_sensitive_order), expected.case_sensitive);
        EXPECT_EQ(text_or_none(row.case_insensitive_order), expected.case_insensitive);
        EXPECT_EQ(row.language_mask, expected.languages);
        EXPECT_EQ(row.default_for_language_mask, expected.default_for);
        EXPECT_EQ(row.description_id, expected.description);
        EXPECT_EQ(row.listing_flag, expected.listing);
        EXPECT_EQ(row.type, expected.type);
    }
}

// Each default mask must be a subset of its language mask. UCA alone skips the charset checks
// through continue. Every other row is legacy, with a charset that is neither UTF-16 id.
TEST(LocaleCollationTable, RowsKeepTheTablesInvariants) {
    unsigned listed_last = 0;
    for (const CollationInfo& row : collation_info_table) {
        SCOPED_TRACE(row.label);
        // The listing flags across the 70 rows sum to 38.
        listed_last += row.listing_flag;
        EXPECT_EQ(row.language_mask & ~COLLATION_LANGUAGE_BITS, 0u);
        EXPECT_EQ(row.default_for_language_mask & ~row.language_mask, 0u);
        EXPECT_EQ(row.custom, 0);
        EXPECT_EQ(row.custom_description, nullptr);
        EXPECT_EQ(row.custom_packed_order, nullptr);
        if (std::strcmp(row.label, "UCA") == 0) {
            EXPECT_EQ(row.type, COLLATION_TYPE_ICU);
            continue;
        }
        EXPECT_EQ(row.type, COLLATION_TYPE_LEGACY);
        ASSERT_NE(row.charset, nullptr);
        EXPECT_NE(row.charset->id, CHARSET_ID_UTF16_NATIVE);  // the UTF-16 rows have no packed order
        EXPECT_NE(row.charset->id, CHARSET_ID_UTF16_OTHER);
    }
    EXPECT_EQ(listed_last, 38u);
}

// The loop stops at the first folded mismatch or at the end of a. The final comparison then checks
// both strings at that position, so a prefix never matches: "ja" against "ja_jp" compares '\0'
// with '_'.
bool equal_ignoring_ascii_case(const char* a, const char* b) {
    for (; *a && fold_ascii(*a) == fold_ascii(*b); ++a, ++b) {
    }
    return fold_ascii(*a) == fold_ascii(*b);
}

// The canonical name of the first entry whose alias equals `name` exactly, or "".
std::string first_canonical_for(const char* name) {
    // Scanning in table order means the earlier of two entries with the same alias wins. Matching
    // is byte for byte and case sensitive.
    for (const a_locale_alias* entry = known_locales; entry->alias; ++entry) {
        if (std::strcmp(entry->alias, name) == 0) return entry->canonical;
    }
    return "";
}

TEST(LocaleAliasTable, EntriesKeepTheirOrderAndCanonicalNames) {
    EXPECT_STREQ(known_locales[0].alias, "POSIX");
    EXPECT_STREQ(known_locales[0].canonical, "C");
    EXPECT_STREQ(known_locales[691].alias, "universal.utf8@ucs4");
    EXPECT_STREQ(known_locales[691].canonical, "en_US.UTF-8");
    // Entry 692 is the terminator, with a null alias.
    EXPECT_EQ(known_locales[692].alias, nullptr);

    EXPECT_EQ(first_canonical_for("de"), "de_DE.ISO8859-1");
    EXPECT_EQ(first_canonical_for("ja"), "ja_JP.eucJP");
    // "Ja_JP" has its own entry, apart from "ja" and "ja_JP", because this lookup is case
    // sensitive.
    EXPECT_EQ(first_canonical_for("Ja_JP"), "Ja_JP.IBM-943");
    EXPECT_EQ(first_canonical_for("bg_BG.iso88595"), "bg_BY.ISO8859-5");
    // The literal is split because a hex escape takes every hex digit that follows it. Without the
    // split, the "a" of "ais" would become part of the escape.
    EXPECT_EQ(first_canonical_for("fran\xC3\xA7"
                                  "ais"),
              "fr_FR.ISO8859-1");
    EXPECT_EQ(first_canonical_for("thai"), "th_TH.tis620");
}

TEST(LocaleAliasTable, SameNameTwiceKeepsTheEarlierEntryFirst) {
    std::vector<std::string> canonicals;
    for (const a_locale_alias* entry = known_locales; entry->alias; ++entry) {
        if (std::strcmp(entry->alias, "bg_BG.iso88595") == 0) canonicals.push_back(entry->canonical);
    }
    // Both entries stay in the table, and the first one listed is the one a lookup returns.
    EXPECT_EQ(canonicals, (std::vector<std::string>{"bg_BY.ISO8859-5", "bg_BG.ISO8859-5"}));
}

TEST(LocaleAliasTable, FirstCaseInsensitiveMatchForJaJpIsTheEucEntry) {
    const a_locale_alias* first = nullptr;
    // The loop stops at the first entry whose alias matches "ja_jp" in any ASCII case.
    for (const a_locale_alias* entry = known_locales; entry->alias && !first; ++entry) {
        if (equal_ignoring_ascii_case(entry->alias, "ja_jp")) first = entry;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->canonical, "ja_JP.eucJP");
}

// Every alias is non-empty and every canonical name is present. Many aliases share the same 218
// canonical names.
TEST(LocaleAliasTable, Has218DistinctCanonicalNamesAndNoEmptyTexts) {
    std::set<std::string> canonicals;
    for (const a_locale_alias* entry = known_locales; entry->alias; ++entry) {
        EXPECT_NE(entry->alias[0], '\0');
        ASSERT_NE(entry->canonical, nullptr);
        canonicals.insert(entry->canonical);
    }
    EXPECT_EQ(canonicals.size(), 218u);
}

}  // namespace
