// Native UTF-16 code units read from and written to byte buffers, and the
// surrogate ranges, for the converters into and out of UTF-16.
#pragma once

#include <cstdint>
#include <cstring>

// The code unit stored in native byte order at p (any alignment).
inline uint32_t load_utf16_unit(const unsigned char* p) {
    uint16_t unit;
    std::memcpy(&unit, p, sizeof unit);
    return unit;
}

// Stores unit in native byte order at p (any alignment).
inline void store_utf16_unit(unsigned char* p, uint32_t unit) {
    const auto value = static_cast<uint16_t>(unit);
    std::memcpy(p, &value, sizeof value);
}

inline constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

inline bool is_high_surrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

inline bool is_low_surrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
