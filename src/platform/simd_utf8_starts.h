// Which characters of a block of UTF-8 the block decoders decode, from the
// positions of the block's byte classes, and the 4-byte characters they take
// one at a time: the scalar half of the 16-byte and 32-byte kernels of both
// strictnesses, so all stop at the same characters.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// How strictly a block decoder reads 3-byte sequences.
enum class e_utf8_strictness {
    lax,     // every value, overlong forms and surrogates included, as the library's UTF-8 reads them
    strict,  // well-formed characters only (no E0 before 80-9F, no ED before A0-BF), as ICU reads them
};

// Positions (bit k for byte k) of a block's byte classes.
struct a_utf8_block_classes {
    uint32_t trail;    // 0x80-0xBF
    uint32_t lead2;    // 0xC2-0xDF
    uint32_t lead3;    // 0xE0-0xEF
    uint32_t unusual;  // 0xC0, 0xC1, 0xF0-0xFF: left to the one-by-one decoder
    uint32_t refused;  // leads whose character the decoder's strictness refuses (none when lax)
};

// For a block of `width` bytes (16 or 32): the bytes whose characters are
// decoded, up to the first byte that breaks the usual form or starts a
// refused character, leaving out a character that reaches it; in a block
// without such a byte, up to the last start of a character that surely ends
// in the block (one starting in the last two bytes may go on past it).
// Returns the starts of those characters and sets *span to the bytes they
// cover.
template <unsigned width>
[[gnu::always_inline]] inline uint32_t decoded_utf8_starts(const a_utf8_block_classes& c, unsigned* span) {
    static_assert(width == 16 || width == 32);
    constexpr uint64_t block_bits = (uint64_t{1} << width) - 1;
    const uint64_t starts = ~uint64_t{c.trail} & block_bits;
    // Trail bytes the lead bytes call for, against the trail bytes present.
    const uint64_t leads = uint64_t{c.lead2} | c.lead3;
    const uint64_t expected_trail = ((leads << 1) | (uint64_t{c.lead3} << 2)) & block_bits;
    const uint64_t broken = (expected_trail ^ c.trail) | c.unusual | c.refused;
    if (broken == 0) {
        constexpr uint64_t last_two = uint64_t{3} << (width - 2);
        *span = static_cast<unsigned>(std::countr_zero((starts & last_two) | (uint64_t{1} << width)));
    } else {
        const unsigned first_broken = static_cast<unsigned>(std::countr_zero(broken));
        const uint64_t starts_before = starts & ((uint64_t{1} << first_broken) - 1);
        if (starts_before == 0) {
            *span = 0;
            return 0;
        }
        // Every character before the last start is whole; the last one is
        // whole when its trail bytes end before the broken byte.
        const unsigned last_start = static_cast<unsigned>(std::bit_width(starts_before)) - 1;
        const unsigned length = 1 + ((leads >> last_start) & 1) + ((c.lead3 >> last_start) & 1);
        *span = last_start + length <= first_broken ? first_broken : last_start;
    }
    return static_cast<uint32_t>(starts & ((uint64_t{1} << *span) - 1));
}

// A 4-byte character at i in its usual form (lead 0xF0-0xF4, three trail
// bytes 0x80-0xBF, a value from U+10000 to U+10FFFF): stores its surrogate
// pair (4 bytes) at *o, advances both and returns true. Anything else is left
// to the caller's decoder: false, nothing written.
inline bool decode_utf8_four_byte_character(unsigned char** o, const unsigned char** i) {
    const unsigned char* p = *i;
    if (p[0] < 0xF0 || p[0] > 0xF4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) {
        return false;
    }
    const uint32_t cp = (uint32_t{p[0] & 0x07u} << 18) | (uint32_t{p[1] & 0x3Fu} << 12) |
                        (uint32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
    if (cp < 0x10000 || cp > 0x10FFFF) {
        return false;
    }
    const uint16_t pair[2] = {static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                              static_cast<uint16_t>(0xDC00 + (cp & 0x3FF))};
    std::memcpy(*o, pair, sizeof pair);
    *o += sizeof pair;
    *i += 4;
    return true;
}
