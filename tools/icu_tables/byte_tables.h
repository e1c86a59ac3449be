// Derives a character set's upper-128 map and packed collation order from ICU 72.
//
// Rules (the generated data's documentation):
// - Characters: bytes 0x00-0x7F are U+0000-U+007F in every set (the library maps
//   them so itself). A higher byte of a single-byte set is what its ICU converter
//   decodes it to, with fallbacks on; an unassigned byte is U+FFFD, except that
//   in the sets "windows-874-2000" and "windows-1250" to "windows-1258" an
//   unassigned byte 0x80-0x9F is the C1 control of the same value (above 0x9F
//   there is no such control). That is the upper-128 map. A higher byte of a
//   multibyte set that is no lead byte is a character when ICU decodes it alone.
//   Lead bytes, bytes that decode to nothing and bytes mapped to U+FFFD are no
//   character.
// - Case maps: a character's byte maps to the byte of its Unicode simple lower
//   (upper) case mapping, without language tailoring; to the set's one-byte
//   substitution when the set cannot hold that character in one byte; to itself
//   when the mapping leaves it unchanged. Bytes that are no character map to
//   themselves.
// - Class bits: the fixed trail-byte counts; letter (general category L), digit
//   (Nd), space (White_Space) for character bytes; on a lead byte, the marks for
//   a letter, digit or space among the characters ICU encodes starting with it.
// - Weights: the bytes linked by their case maps (substitutions aside) form
//   case-insensitive classes. Classes are ordered by the smallest root-collator
//   sort key (identical strength) of their characters; the case-insensitive
//   weight is the class's rank. The case-sensitive weight is the byte's rank by
//   (class, sort key, byte value), so it refines the case-insensitive order and
//   puts lower case before upper case. Bytes that are no character come last, in
//   byte order, each its own class. Byte 0 has weight 0 in both tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <unicode/ucol.h>

#include "charset_rows.h"

using ByteTable = std::array<uint8_t, 256>;

// Bit values of the class table (the library's packed collation order).
inline constexpr uint8_t CLASS_TRAIL_COUNT = 0x03;
inline constexpr uint8_t CLASS_LEAD_LETTER = 0x04;
inline constexpr uint8_t CLASS_LEAD_DIGIT = 0x08;
inline constexpr uint8_t CLASS_LEAD_SPACE = 0x10;
inline constexpr uint8_t CLASS_LETTER = 0x20;
inline constexpr uint8_t CLASS_DIGIT = 0x40;
inline constexpr uint8_t CLASS_SPACE = 0x80;

inline constexpr int32_t NO_CHARACTER = -1;

struct ByteTables {
    std::array<uint16_t, 128> upper128{};  // meaningful when the row has a map
    ByteTable case_sensitive_weight{};
    ByteTable case_insensitive_weight{};
    ByteTable lower_case{};
    ByteTable upper_case{};
    ByteTable class_bits{};
    // What the checks need to know of the derivation.
    std::array<int32_t, 256> character{};      // code point of each byte, or NO_CHARACTER
    std::array<bool, 256> lower_is_partner{};  // lower_case[b] is b's true case partner
    std::array<bool, 256> upper_is_partner{};
    std::string icu72_name;
};

// Derives the tables of one row with its ICU converter and the root collator.
// Appends a message to `faults` for every way the row breaks the rules above
// (a converter that does not open, a character that does not step whole through
// the trail-byte counts, a case partner without a one-byte substitution, ...).
ByteTables derive_byte_tables(const CharsetRow& row, const UCollator* root, std::vector<std::string>& faults);
