// Every single-byte row decodes all 256 bytes as ICU's uconv does (through the
// map the converters take from the locale), and its class bits and case maps
// agree with that map.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime_locale/utlocale.h"
#include "uconv_single_byte_maps.h"

namespace {

// Marks an upper-half byte that uconv leaves unassigned; code_units_of also pads a short literal
// with it.
constexpr uint16_t REPLACEMENT_CHARACTER = 0xFFFD;
// Only these three class bits are compared across rows; any other bits in class_bits are masked
// off.
constexpr uint8_t CLASS_KINDS = COLLATION_CLASS_LETTER | COLLATION_CLASS_DIGIT | COLLATION_CLASS_SPACE;

// The 128 code units of a literal upper half, read as 4-digit hexadecimal numbers.
std::vector<uint16_t> code_units_of(const an_upper_half_literal& literal) {
    std::vector<uint16_t> units;
    std::string digits;
    // Spaces are skipped and hex digits are gathered four at a time, so "0080 0081" gives 0x0080
    // then 0x0081; a trailing group of fewer than four digits stays in digits and fails the first
    // check below.
    for (const char* at = literal.code_units; *at; ++at) {
        if (*at == ' ') continue;
        digits += *at;
        if (digits.size() == 4) {
            units.push_back(static_cast<uint16_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    EXPECT_TRUE(digits.empty()) << literal.charset;
    EXPECT_EQ(units.size(), 128u) << literal.charset;
    // Padding or cutting to 128 keeps every later upper_half[byte - 0x80] read in range, even
    // after the count check has failed.
    units.resize(128, REPLACEMENT_CHARACTER);
    return units;
}

// The literal of a table row, or null when there is none.
const an_upper_half_literal* literal_of(const CharsetInfo& row) {
    for (const an_upper_half_literal& literal : UCONV_UPPER_HALVES) {
        // Rows are matched to literals by exact, case-sensitive comparison with the row's IANA
        // label.
        if (std::strcmp(literal.charset, row.iana_label->label) == 0) return &literal;
    }
    return nullptr;
}

// The table row a literal names (failing the test, and giving row 0, when there is none).
const CharsetInfo& row_of(const an_upper_half_literal& literal) {
    const CharsetInfo* row = UTLocale::GetCharsetInfoFromLabel(literal.charset, CS_LABEL_IANA);
    EXPECT_NE(row, nullptr) << literal.charset;
    // Falling back to row 0 lets the caller keep a reference and go on, while the EXPECT_NE has
    // already recorded the failure.
    return row ? *row : UTLocale::_charset_info[0];
}

}  // namespace

// The pairing is checked both ways: each row with one byte per character needs a literal, and each
// literal must name such a row.
TEST(SingleByteMaps, EverySingleByteRowHasUconvLiterals) {
    for (const CharsetInfo& row : UTLocale::_charset_info) {
        if (row.max_bytes_per_char != 1) continue;
        EXPECT_NE(literal_of(row), nullptr) << row.iana_label->label;
    }
    for (const an_upper_half_literal& literal : UCONV_UPPER_HALVES) {
        EXPECT_EQ(row_of(literal).max_bytes_per_char, 1u) << literal.charset;
    }
}

TEST(SingleByteMaps, ConverterMapDecodesAllBytesAsUconv) {
    UTLocale locale;
    for (const an_upper_half_literal& literal : UCONV_UPPER_HALVES) {
        SCOPED_TRACE(literal.charset);
        const std::vector<uint16_t> upper_half = code_units_of(literal);
        const unsigned short* map = locale.FindOrLoadSBCSToUTF16(&row_of(literal));
        ASSERT_NE(map, nullptr);
        // The lower half must decode to itself, so byte 0x41 maps to U+0041.
        for (unsigned byte = 0; byte < 0x80; ++byte)
            EXPECT_EQ(map[byte], byte) << std::hex << "byte " << byte;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            EXPECT_EQ(map[byte], upper_half[byte - 0x80]) << std::hex << "byte " << byte;
        }
    }
}

TEST(SingleByteMaps, UnassignedBytesHaveNoClassAndNoCasePartner) {
    for (const an_upper_half_literal& literal : UCONV_UPPER_HALVES) {
        SCOPED_TRACE(literal.charset);
        const std::vector<uint16_t> upper_half = code_units_of(literal);
        const a_packed_collation_order& order = *row_of(literal).packed_order;
        // Only upper-half bytes can be unassigned; the lower half always counts as assigned.
        auto unassigned = [&](unsigned byte) {
            return byte >= 0x80 && upper_half[byte - 0x80] == REPLACEMENT_CHARACTER;
        };
        for (unsigned byte = 0; byte < 0x100; ++byte) {
            if (unassigned(byte)) {
                EXPECT_EQ(order.class_bits[byte], 0u) << std::hex << "byte " << byte;
                EXPECT_EQ(order.lower_case[byte], byte) << std::hex << "byte " << byte;
                EXPECT_EQ(order.upper_case[byte], byte) << std::hex << "byte " << byte;
            } else if (order.lower_case[byte] != byte || order.upper_case[byte] != byte) {
                EXPECT_FALSE(unassigned(order.lower_case[byte])) << std::hex << "byte " << byte;
                EXPECT_FALSE(unassigned(order.upper_case[byte])) << std::hex << "byte " << byte;
            }
        }
    }
}

TEST(SingleByteMaps, BytesOfTheSameCharacterHaveTheSameClassInEveryRow) {
    struct a_first_holder {
        const char* charset;
        unsigned byte;
        uint8_t classes;
    };
    std::map<uint16_t, a_first_holder> first_holder;
    for (const an_upper_half_literal& literal : UCONV_UPPER_HALVES) {
        const std::vector<uint16_t> upper_half = code_units_of(literal);
        const a_packed_collation_order& order = *row_of(literal).packed_order;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            const uint16_t code_unit = upper_half[byte - 0x80];
            if (code_unit == REPLACEMENT_CHARACTER) continue;
            const uint8_t classes = order.class_bits[byte] & CLASS_KINDS;
            // try_emplace keeps the first row that holds a code unit, so each later row holding
            // the same unit is compared with that first row's classes; the first holder is
            // compared with itself.
            const auto held = first_holder.try_emplace(code_unit, a_first_holder{literal.charset, byte, classes}).first;
            EXPECT_EQ(classes, held->second.classes)
                << std::hex << "U+" << code_unit << ": " << literal.charset << " byte " << byte << ", "
                << held->second.charset << " byte " << held->second.byte;
        }
    }
}
