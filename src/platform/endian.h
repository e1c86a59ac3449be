// Little-endian loads and stores of the byte layouts that are formats (records,
// resource and conversion-table files). Byte by byte, so they work at any
// address and on any host order.
#pragma once

#include <cstdint>

// Writes the low 16 bits of value as two bytes, least significant first.
constexpr void store_le16(unsigned char* out, uint16_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
}

// Writes value as four bytes, least significant first.
constexpr void store_le32(unsigned char* out, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Writes value as eight bytes, least significant first.
constexpr void store_le64(unsigned char* out, uint64_t value) {
    for (unsigned i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Reads two bytes, least significant first.
constexpr uint16_t load_le16(const unsigned char* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }

// Reads four bytes, least significant first.
constexpr uint32_t load_le32(const unsigned char* in) {
    uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

// Reads eight bytes, least significant first.
constexpr uint64_t load_le64(const unsigned char* in) {
    uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}
