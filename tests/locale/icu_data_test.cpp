// The ICU-derived byte tables of the character sets: the upper-128 maps and the
// packed collation orders keep the values the system fixes and the invariants
// the legacy collation and the converters rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "locale/locale_tables.h"

namespace {

// Linear search by the kind-1 label. On a miss it records a failure and returns row 0, so the
// calling test still runs.
const CharsetInfo& charset_table_row(const char* kind1_label) {
    for (const CharsetInfo& row : charset_info_table) {
        if (std::strcmp(row.iana_label->label, kind1_label) == 0) return row;
    }
    ADD_FAILURE() << "no row " << kind1_label;
    return charset_info_table[0];
}

// The map covers bytes 0x80 to 0xFF only, hence the index byte - 0x80: for example, byte 0xE6
// reads entry 0x66.
uint16_t upper128(const char* kind1_label, unsigned byte) {
    const CharsetInfo& row = charset_table_row(kind1_label);
    EXPECT_NE(row.upper128_map, nullptr) << kind1_label;
    // When a row has no map, the failure is recorded and 0 is returned instead of reading through
    // null.
    return row.upper128_map ? row.upper128_map[byte - 0x80] : 0;
}

// The legacy collation's test: case mapping keeps every byte's weight.
bool case_maps_preserve(const uint8_t* weight, const a_packed_collation_order& order) {
    // True only if every byte weighs the same as both its lower-case and its upper-case image.
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (weight[byte] != weight[order.lower_case[byte]] || weight[byte] != weight[order.upper_case[byte]])
            return false;
    }
    return true;
}

// Compares two equally long texts byte by byte by weight, as the single-byte legacy collation does.
int compare_by_weight(const uint8_t* weight, const char* a, const char* b) {
    // Stops at a's NUL, so b must be at least as long. The sign of the first weight difference
    // decides: with case-sensitive ASCII weights, "abc" against "ABC" is decided by 'a' against
    // 'A'.
    for (; *a; ++a, ++b) {
        const int difference = weight[static_cast<uint8_t>(*a)] - weight[static_cast<uint8_t>(*b)];
        if (difference != 0) return difference;
    }
    return 0;
}

unsigned trail_bytes(const a_packed_collation_order& order, unsigned byte) {
    // The trail-byte count of a lead byte sits in the COLLATION_CLASS_TRAIL_COUNT bits of its
    // class.
    return order.class_bits[byte] & COLLATION_CLASS_TRAIL_COUNT;
}

TEST(IcuDataMaps, SingleByteRowsAloneHaveMapsAndOnlyTheUtf16RowsLackAnOrder) {
    for (const CharsetInfo& row : charset_info_table) {
        SCOPED_TRACE(row.iana_label->label);
        // A map exists exactly when a character fits in one byte. An order is missing exactly for
        // the two UTF-16 rows.
        EXPECT_EQ(row.upper128_map != nullptr, row.max_bytes_per_char == 1);
        const bool utf16 = row.id == CHARSET_ID_UTF16_NATIVE || row.id == CHARSET_ID_UTF16_OTHER;
        EXPECT_EQ(row.packed_order == nullptr, utf16);
    }
}

TEST(IcuDataMaps, TellingRowsMapTheirUpperHalfAsFixed) {
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        // ASCII has no upper half, so every byte from 0x80 maps to U+FFFD. Latin-1 maps each byte
        // to the code point of the same value.
        EXPECT_EQ(upper128("ANSI_X3.4-1968", byte), 0xFFFD) << byte;
        EXPECT_EQ(upper128("ISO_8859-1:1987", byte), byte) << byte;
    }
    struct Case {
        const char* charset;
        unsigned byte;
        uint16_t code_unit;
    };
    const Case cases[] = {
        {"windows-1252", 0x80, 0x20AC}, {"windows-1252", 0x81, 0x0081}, {"IBM437", 0xE6, 0x03BC},
        {"IBM860", 0xE6, 0x03BC},       {"IBM861", 0xE6, 0x03BC},       {"IBM862", 0xE6, 0x03BC},
        {"IBM863", 0xE6, 0x03BC},       {"IBM865", 0xE6, 0x03BC},       {"hp-roman8", 0xA0, 0xFFFD},
        {"hp-roman8", 0xFF, 0xFFFD},    {"hp-roman8", 0xA1, 0x00C0},    {"windows-1251", 0xC0, 0x0410},
        {"KOI8-R", 0xC1, 0x0430},       {"IBM850", 0x80, 0x00C7},       {"macintosh", 0x80, 0x00C4},
        {"windows-1253", 0xC1, 0x0391},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upper128(c.charset, c.byte), c.code_unit) << c.charset << " byte " << std::hex << c.byte;
    }
}

TEST(IcuDataMaps, NoByteMapsToASurrogate) {
    for (const CharsetInfo& row : charset_info_table) {
        if (!row.upper128_map) continue;
        for (unsigned index = 0; index < 128; ++index) {
            // Bytes map to single UTF-16 code units, so no entry may fall in the surrogate range
            // D800 to DFFF.
            EXPECT_FALSE(row.upper128_map[index] >= 0xD800 && row.upper128_map[index] <= 0xDFFF)
                << row.iana_label->label << " byte " << std::hex << index + 0x80;
        }
    }
}

TEST(IcuDataOrders, Latin1CaseMapsFoldTheLettersAndSendMicroAndYDiaeresisToSub) {
    const a_packed_collation_order& order = *charset_table_row("ISO_8859-1:1987").packed_order;
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The capitals are A-Z and C0-DE without D7. Their small letters sit 0x20 higher: for
        // example, C9 lowers to E9.
        const bool capital = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        const bool small = (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7);
        const unsigned lower = capital ? byte + 0x20 : byte;
        // B5 and FF have no capital inside Latin-1, so their upper map gives 1A.
        const unsigned upper = small ? byte - 0x20 : (byte == 0xB5 || byte == 0xFF) ? 0x1A : byte;
        EXPECT_EQ(order.lower_case[byte], lower) << std::hex << byte;
        EXPECT_EQ(order.upper_case[byte], upper) << std::hex << byte;
    }
}

TEST(IcuDataOrders, Latin1SpaceClassHoldsTheWhiteSpaceBytesOnly) {
    const a_packed_collation_order& order = *charset_table_row("ISO_8859-1:1987").packed_order;
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The space class holds 09 to 0D, 20, 85 and A0, and nothing else.
        const bool space = (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0x85 || byte == 0xA0;
        EXPECT_EQ((order.class_bits[byte] & COLLATION_CLASS_SPACE) != 0, space) << std::hex << byte;
    }
}

TEST(IcuDataOrders, MultibyteRowsCarryTheFixedTrailByteCounts) {
    struct Range {
        unsigned first, last, trail_bytes;
    };
    struct Row {
        const char* charset;
        std::vector<Range> leads;
    };
    // Each range gives the lead bytes of one trail-byte count. Bytes in no range must have a count
    // of 0.
    const std::vector<Range> shift_jis = {{0x81, 0x84, 1}, {0x87, 0x9F, 1}, {0xE0, 0xEA, 1}, {0xF0, 0xFC, 1}};
    const std::vector<Range> double_byte = {{0x81, 0xFE, 1}};
    const Row rows[] = {
        {"Windows-31J", shift_jis},
        {"Shift_JIS", shift_jis},
        {"Extended_UNIX_Code_Packed_Format_for_Japanese",
         {{0x8E, 0x8E, 1}, {0xA1, 0xA8, 1}, {0xB0, 0xFE, 1}, {0x8F, 0x8F, 2}}},
        {"GB2312", {{0xA1, 0xFE, 1}}},
        {"EUC-TW", {{0xA1, 0xA8, 1}, {0xC2, 0xC2, 1}, {0xC4, 0xFD, 1}, {0x8E, 0x8E, 3}}},
        {"Big5-HKSCS", {{0x88, 0xFE, 1}}},
        {"Big5", double_byte},
        {"GB18030", double_byte},
        {"GBK", double_byte},
        {"IBM949", double_byte},
        {"IBM950", double_byte},
        {"EUC-KR", {{0xA1, 0xAC, 1}, {0xB0, 0xFE, 1}}},
        {"UTF-8", {{0xC2, 0xDF, 1}, {0xE0, 0xEF, 2}, {0xF0, 0xF4, 3}}},
        {"CESU-8", {{0xC2, 0xDF, 1}, {0xE0, 0xEF, 2}}},
    };
    // A bool adds 1 for each multibyte row with an order. The total must equal the table below, so
    // a new multibyte row cannot go unchecked.
    unsigned multibyte_rows = 0;
    for (const CharsetInfo& row : charset_info_table) {
        multibyte_rows += row.packed_order && row.max_bytes_per_char > 1;
    }
    EXPECT_EQ(multibyte_rows, std::size(rows));
    for (const Row& expected : rows) {
        SCOPED_TRACE(expected.charset);
        const a_packed_collation_order& order = *charset_table_row(expected.charset).packed_order;
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned count = 0;
            for (const Range& range : expected.leads) {
                // A byte that falls in several ranges would take the last one's count. The ranges
                // listed do not overlap.
                if (byte >= range.first && byte <= range.last) count = range.trail_bytes;
            }
            EXPECT_EQ(trail_bytes(order, byte), count) << std::hex << byte;
        }
    }
    // Single-byte rows have no lead bytes, so every trail count there is 0.
    for (const CharsetInfo& row : charset_info_table) {
        if (!row.packed_order || row.max_bytes_per_char > 1) continue;
        for (unsigned byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(trail_bytes(*row.packed_order, byte), 0u) << row.iana_label->label << " " << std::hex << byte;
        }
    }
}

TEST(IcuDataOrders, LeadBytesAreMarkedByTheCharactersTheyBegin) {
    // U+3000 is 81 40 in Shift_JIS and E3 80 80 in UTF-8; fullwidth A is 82 60, fullwidth 0 is 82 4F; é is C3 A9.
    const a_packed_collation_order& shift_jis = *charset_table_row("Shift_JIS").packed_order;
    // The lead byte of a character also carries that character's class as a lead mark.
    EXPECT_NE(shift_jis.class_bits[0x81] & COLLATION_CLASS_LEAD_SPACE, 0);
    EXPECT_NE(shift_jis.class_bits[0x82] & COLLATION_CLASS_LEAD_LETTER, 0);
    EXPECT_NE(shift_jis.class_bits[0x82] & COLLATION_CLASS_LEAD_DIGIT, 0);
    const a_packed_collation_order& utf8 = *charset_table_row("UTF-8").packed_order;
    EXPECT_NE(utf8.class_bits[0xE3] & COLLATION_CLASS_LEAD_SPACE, 0);
    EXPECT_NE(utf8.class_bits[0xC3] & COLLATION_CLASS_LEAD_LETTER, 0);
    // C3 begins é, a letter, so it carries no space mark.
    EXPECT_EQ(utf8.class_bits[0xC3] & COLLATION_CLASS_LEAD_SPACE, 0);
}

TEST(IcuDataOrders, LowerCaseSortsFirstWithCaseAndEqualsUpperCaseWithout) {
    const a_packed_collation_order& ascii = *charset_table_row("ANSI_X3.4-1968").packed_order;
    // Lower case sorts before upper case with case, and the two weigh the same without it.
    EXPECT_LT(compare_by_weight(ascii.case_sensitive_weight, "abc", "ABC"), 0);
    EXPECT_EQ(compare_by_weight(ascii.case_insensitive_weight, "abc", "ABC"), 0);
    EXPECT_TRUE(case_maps_preserve(ascii.case_insensitive_weight, ascii));
    // Case-sensitive weights differ between partners, so the case maps cannot preserve them.
    EXPECT_FALSE(case_maps_preserve(ascii.case_sensitive_weight, ascii));

    const a_packed_collation_order& latin1 = *charset_table_row("ISO_8859-1:1987").packed_order;
    EXPECT_EQ(compare_by_weight(latin1.case_insensitive_weight, "abc\xE9", "ABC\xC9"), 0);
    EXPECT_LT(compare_by_weight(latin1.case_sensitive_weight, "abc", "ABC"), 0);
    // The upper map sends B5 and FF to 1A, a byte of another weight.
    EXPECT_FALSE(case_maps_preserve(latin1.case_insensitive_weight, latin1));
}

TEST(IcuDataOrders, LettersAndDigitsSortInTheirNaturalOrder) {
    for (const CharsetInfo& row : charset_info_table) {
        if (!row.packed_order) continue;
        SCOPED_TRACE(row.iana_label->label);
        const uint8_t* weight = row.packed_order->case_insensitive_weight;
        // Stopping before 'z' lets each byte be compared with the next. The same goes for '9'
        // below.
        for (unsigned byte = 'a'; byte < 'z'; ++byte)
            EXPECT_LT(weight[byte], weight[byte + 1]);
        for (unsigned byte = '0'; byte < '9'; ++byte)
            EXPECT_LT(weight[byte], weight[byte + 1]);
        // Digits sort before letters, and space sorts before digits.
        EXPECT_LT(weight[unsigned{'9'}], weight[unsigned{'a'}]);
        EXPECT_LT(weight[unsigned{' '}], weight[unsigned{'0'}]);
    }
}

TEST(IcuDataOrders, Utf8MultibyteCharactersSortAfterAsciiInCodePointOrder) {
    for (const char* label : {"UTF-8", "CESU-8"}) {
        SCOPED_TRACE(label);
        const uint8_t* weight = charset_table_row(label).packed_order->case_sensitive_weight;
        // Every ASCII byte sorts below 0x80, and from 0x80 each byte sorts below the next, up to
        // 0xFF.
        for (unsigned byte = 0; byte < 0x80; ++byte)
            EXPECT_LT(weight[byte], weight[0x80]) << std::hex << byte;
        for (unsigned byte = 0x80; byte < 0xFF; ++byte)
            EXPECT_LT(weight[byte], weight[byte + 1]) << std::hex << byte;
    }
}

// Every row's order: NUL alone weighs 0, the case-sensitive weights tell every
// byte apart and refine the case-insensitive ones, which ignore case.
TEST(IcuDataInvariants, WeightsAreTotalWithCaseAndIgnoreCaseWithout) {
    for (const CharsetInfo& row : charset_info_table) {
        if (!row.packed_order) continue;
        SCOPED_TRACE(row.iana_label->label);
        const a_packed_collation_order& order = *row.packed_order;
        // A case partner equal to a one-byte substitution is skipped below, since it stands for a
        // missing partner and not a real one.
        const uint8_t substitution = row.substitution[0];
        // Inverse of the case-sensitive weights. -1 marks a weight no byte has taken yet.
        int byte_of_weight[256];
        std::fill(std::begin(byte_of_weight), std::end(byte_of_weight), -1);
        for (unsigned byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(order.case_sensitive_weight[byte] == 0, byte == 0) << std::hex << byte;
            EXPECT_EQ(order.case_insensitive_weight[byte] == 0, byte == 0) << std::hex << byte;
            // Finding the slot still unused proves that no two bytes share a weight. With 256
            // bytes, all 256 weights are then taken, so every lookup in the loop below is filled.
            EXPECT_EQ(byte_of_weight[order.case_sensitive_weight[byte]], -1) << std::hex << byte;
            byte_of_weight[order.case_sensitive_weight[byte]] = static_cast<int>(byte);
            for (const uint8_t partner : {order.lower_case[byte], order.upper_case[byte]}) {
                if (partner == substitution && row.substitution_length == 1) continue;
                EXPECT_EQ(order.case_insensitive_weight[byte], order.case_insensitive_weight[partner])
                    << std::hex << byte << " and " << unsigned{partner};
            }
        }
        // Walking the case-sensitive weights in order, the case-insensitive weights never go down,
        // so the sensitive order refines the insensitive one.
        for (unsigned weight = 1; weight < 256; ++weight) {
            EXPECT_LE(order.case_insensitive_weight[byte_of_weight[weight - 1]],
                      order.case_insensitive_weight[byte_of_weight[weight]])
                << "weight " << weight;
        }
    }
}

// Every row's case maps: a letter that case mapping produces comes back to
// itself through the other map; only letters change; lead bytes stay.
TEST(IcuDataInvariants, CaseMapsAreInversesOnLettersAndLeaveOtherBytesAlone) {
    for (const CharsetInfo& row : charset_info_table) {
        if (!row.packed_order) continue;
        SCOPED_TRACE(row.iana_label->label);
        const a_packed_collation_order& order = *row.packed_order;
        const uint8_t substitution = row.substitution[0];
        for (unsigned byte = 0; byte < 256; ++byte) {
            const uint8_t lower = order.lower_case[byte], upper = order.upper_case[byte];
            const uint8_t classes = order.class_bits[byte];
            // Going to the other case and back must return the same letter. Bytes mapped to the
            // substitution byte are left out.
            if (upper != byte && upper != substitution) {
                EXPECT_EQ(order.upper_case[order.lower_case[upper]], upper) << std::hex << byte;
            }
            if (lower != byte && lower != substitution) {
                EXPECT_EQ(order.lower_case[order.upper_case[lower]], lower) << std::hex << byte;
            }
            // Only letters may be changed by a case map.
            if (lower != byte || upper != byte) {
                EXPECT_NE(classes & COLLATION_CLASS_LETTER, 0) << std::hex << byte;
            }
            // A byte is at most one of letter, digit or space.
            const int kinds = ((classes & COLLATION_CLASS_LETTER) != 0) + ((classes & COLLATION_CLASS_DIGIT) != 0) +
                              ((classes & COLLATION_CLASS_SPACE) != 0);
            EXPECT_LE(kinds, 1) << std::hex << byte;
            const uint8_t lead_marks =
                COLLATION_CLASS_LEAD_LETTER | COLLATION_CLASS_LEAD_DIGIT | COLLATION_CLASS_LEAD_SPACE;
            // Lead bytes keep their own value under both maps and carry no letter, digit or space
            // class. Other bytes carry no lead marks.
            if (trail_bytes(order, byte) != 0) {
                EXPECT_EQ(lower, byte);
                EXPECT_EQ(upper, byte);
                EXPECT_EQ(classes & (COLLATION_CLASS_LETTER | COLLATION_CLASS_DIGIT | COLLATION_CLASS_SPACE), 0);
            } else {
                EXPECT_EQ(classes & lead_marks, 0) << std::hex << byte;
            }
        }
        // In every set with an order, A-Z and a-z map onto each other 0x20 apart.
        for (unsigned byte = 'A'; byte <= 'Z'; ++byte) {
            EXPECT_EQ(order.lower_case[byte], byte + 0x20);
            EXPECT_EQ(order.upper_case[byte + 0x20], byte);
            EXPECT_NE(order.class_bits[byte] & COLLATION_CLASS_LETTER, 0);
        }
        for (unsigned byte = '0'; byte <= '9'; ++byte)
            EXPECT_NE(order.class_bits[byte] & COLLATION_CLASS_DIGIT, 0);
        for (unsigned byte : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u}) {
            EXPECT_NE(order.class_bits[byte] & COLLATION_CLASS_SPACE, 0) << std::hex << byte;
        }
    }
}

// In a single-byte row, a byte without a character (mapped to U+FFFD) has no
// class and no case partner; a byte of a letter with a case partner in the
// set maps to that partner's byte.
TEST(IcuDataInvariants, SingleByteMapsAgreeWithTheOrders) {
    for (const CharsetInfo& row : charset_info_table) {
        // Only single-byte rows have maps, and none of them is a UTF-16 row, so each has an order
        // to dereference.
        if (!row.upper128_map) continue;
        SCOPED_TRACE(row.iana_label->label);
        const a_packed_collation_order& order = *row.packed_order;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            // Only bytes without a character are checked: they have no class and are their own
            // case partners.
            if (row.upper128_map[byte - 0x80] != 0xFFFD) continue;
            EXPECT_EQ(order.class_bits[byte], 0) << std::hex << byte;
            EXPECT_EQ(order.lower_case[byte], byte);
            EXPECT_EQ(order.upper_case[byte], byte);
        }
    }
    // Cyrillic and Greek capitals and their small letters, from the sets' published mappings.
    EXPECT_EQ(charset_table_row("windows-1251").packed_order->lower_case[0xC0], 0xE0);
    EXPECT_EQ(charset_table_row("KOI8-R").packed_order->upper_case[0xC1], 0xE1);
    EXPECT_EQ(charset_table_row("windows-1253").packed_order->lower_case[0xC1], 0xE1);
    // In IBM850, byte 80 lowers to 87.
    EXPECT_EQ(charset_table_row("IBM850").packed_order->lower_case[0x80], 0x87);
}

}  // namespace
