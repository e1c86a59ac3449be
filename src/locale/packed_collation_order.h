// The per-character-set byte tables of the legacy collation: weights, case
// maps and character classes, each indexed by byte value.
#pragma once

#include <cstdint>

// Five tables of 256 bytes, 1280 bytes in all, in this order.
struct a_packed_collation_order {
    uint8_t case_sensitive_weight[256];
    uint8_t case_insensitive_weight[256];
    uint8_t lower_case[256];
    uint8_t upper_case[256];
    uint8_t class_bits[256];
};
static_assert(sizeof(a_packed_collation_order) == 1280, "the packed order is five 256-byte tables");

// Class bits. The low two bits of a lead byte count the trail bytes that
// follow it (0 for a single-byte character), so a character starting with
// byte b is (class_bits[b] & COLLATION_CLASS_TRAIL_COUNT) + 1 bytes long.
inline constexpr uint8_t COLLATION_CLASS_TRAIL_COUNT = 0x03;
// On a lead byte: some character beginning with it is a letter, a digit, a space.
inline constexpr uint8_t COLLATION_CLASS_LEAD_LETTER = 0x04;
inline constexpr uint8_t COLLATION_CLASS_LEAD_DIGIT = 0x08;
inline constexpr uint8_t COLLATION_CLASS_LEAD_SPACE = 0x10;
// The byte itself is a letter, a digit, white space.
inline constexpr uint8_t COLLATION_CLASS_LETTER = 0x20;
inline constexpr uint8_t COLLATION_CLASS_DIGIT = 0x40;
inline constexpr uint8_t COLLATION_CLASS_SPACE = 0x80;
