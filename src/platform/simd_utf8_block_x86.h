// The vector half of the UTF-8 block decoders (platform/simd_utf8_block.h):
// one loop for 16-byte blocks (SSSE3) and one for 32-byte blocks (AVX2), each
// over the same scalar half (platform/simd_utf8_starts.h), the strictness and
// whether the part block at a text's end is decoded template parameters.
// Included by simd_utf8_block.h alone; off x86, stand-ins that do nothing.
#pragma once

#include "platform/simd_utf8_starts.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/simd_block.h"
#include "platform/simd_lane_compaction.h"

namespace utf8_block_kernel {

// The leads of 3-byte characters a strict reading refuses, from each lead and
// the byte after it: E0 before 80-9F (overlong), ED before A0-BF (surrogate).
// Bytes are compared with their top bit flipped, so 0x80 reads as 0 (signed).
[[gnu::target("ssse3"), gnu::always_inline]] inline uint32_t refused_leads(__m128i bytes, __m128i second) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i second_below_a0 = _mm_cmplt_epi8(_mm_xor_si128(second, top), _mm_set1_epi8(0x20));
    const __m128i e0 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0)));
    const __m128i ed = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xED)));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_and_si128(e0, second_below_a0), _mm_andnot_si128(second_below_a0, ed))));
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t refused_leads(__m256i bytes, __m256i second) {
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i second_below_a0 = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), _mm256_xor_si256(second, top));
    const __m256i e0 = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xE0)));
    const __m256i ed = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xED)));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_and_si256(e0, second_below_a0), _mm256_andnot_si256(second_below_a0, ed))));
}

// The positions of a 16-byte block's byte classes.
template <e_utf8_strictness strictness>
[[gnu::target("ssse3"), gnu::always_inline]] inline a_utf8_block_classes classify(__m128i bytes) {
    // With the top bit flipped, bytes compare as signed: 0x80 -> 0, 0xC0 -> 0x40.
    const __m128i x = _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(0x80)));
    auto at_least = [&](int value) { return _mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(value - 1))); };
    const __m128i from_trail = at_least(0x00);
    const __m128i from_c0 = at_least(0x40);
    const __m128i from_c2 = at_least(0x42);
    const __m128i from_e0 = at_least(0x60);
    const __m128i from_f0 = at_least(0x70);
    auto bits = [](__m128i mask) { return static_cast<uint32_t>(_mm_movemask_epi8(mask)); };
    a_utf8_block_classes classes;
    classes.trail = bits(_mm_andnot_si128(from_c0, from_trail));
    classes.lead2 = bits(_mm_andnot_si128(from_e0, from_c2));
    classes.lead3 = bits(_mm_andnot_si128(from_f0, from_e0));
    classes.unusual = bits(_mm_or_si128(_mm_andnot_si128(from_c2, from_c0), from_f0));
    // The last byte's next byte lies past the block: a lead there is never decoded.
    classes.refused = strictness == e_utf8_strictness::strict ? refused_leads(bytes, _mm_srli_si128(bytes, 1)) : 0;
    return classes;
}

// The positions of a 32-byte block's byte classes.
template <e_utf8_strictness strictness>
[[gnu::target("avx2"), gnu::always_inline]] inline a_utf8_block_classes classify(__m256i bytes) {
    const __m256i x = _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i from_trail = _mm256_cmpgt_epi8(x, _mm256_set1_epi8(-1));
    const __m256i from_c0 = _mm256_cmpgt_epi8(x, _mm256_set1_epi8(0x3F));
    const __m256i from_c2 = _mm256_cmpgt_epi8(x, _mm256_set1_epi8(0x41));
    const __m256i from_e0 = _mm256_cmpgt_epi8(x, _mm256_set1_epi8(0x5F));
    const __m256i from_f0 = _mm256_cmpgt_epi8(x, _mm256_set1_epi8(0x6F));
    a_utf8_block_classes classes;
    classes.trail = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(from_c0, from_trail)));
    classes.lead2 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(from_e0, from_c2)));
    classes.lead3 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(from_f0, from_e0)));
    classes.unusual =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_andnot_si256(from_c2, from_c0), from_f0)));
    if constexpr (strictness == e_utf8_strictness::strict) {
        // Each byte's next byte, across the two halves (zero after the last).
        const __m256i second = _mm256_alignr_epi8(_mm256_permute2x128_si256(bytes, bytes, 0x81), bytes, 1);
        classes.refused = refused_leads(bytes, second);
    } else {
        classes.refused = 0;
    }
    return classes;
}

// The code unit of the character that would start at each of 8 positions,
// from its lead byte and the two bytes after it (16-bit lanes). Inlined: the
// call would cost as much as the work.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i units_at(__m128i lead, __m128i second, __m128i third) {
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i second_bits = _mm_and_si128(second, low6);
    const __m128i third_bits = _mm_and_si128(third, low6);
    const __m128i two_byte = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x1F)), 6), second_bits);
    const __m128i three_byte = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x0F)), 12), _mm_slli_epi16(second_bits, 6)),
        third_bits);
    const __m128i is_three = _mm_cmpgt_epi16(lead, _mm_set1_epi16(0xDF));
    const __m128i is_two = _mm_andnot_si128(is_three, _mm_cmpgt_epi16(lead, _mm_set1_epi16(0xBF)));
    const __m128i is_one = _mm_cmplt_epi16(lead, _mm_set1_epi16(0x80));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(is_one, lead), _mm_and_si128(is_two, two_byte)),
                        _mm_and_si128(is_three, three_byte));
}

// units_at for 16 positions (16-bit lanes).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i units_at(__m256i lead, __m256i second, __m256i third) {
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i second_bits = _mm256_and_si256(second, low6);
    const __m256i third_bits = _mm256_and_si256(third, low6);
    const __m256i two_byte =
        _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(lead, _mm256_set1_epi16(0x1F)), 6), second_bits);
    // Shifted by 6 within 16 bits, the 2-byte value of a lead 0xE0-0xEF keeps
    // only the lead's low 4 bits: the top of the 3-byte value.
    const __m256i three_byte = _mm256_or_si256(_mm256_slli_epi16(two_byte, 6), third_bits);
    // Leads from 0xC0 take the 2-byte value, from 0xE0 the 3-byte one; any
    // other lead stands for itself.
    const __m256i from_two = _mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0xBF));
    const __m256i from_three = _mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0xDF));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(lead, two_byte, from_two), three_byte, from_three);
}

// Stores the units of the characters starting at `starts` (bit k for
// position k) among the 16 positions of `units`, in order; returns the bytes
// stored (32 bytes are written).
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned store_starts(unsigned char* o, __m256i units,
                                                                         unsigned starts) {
    unsigned stored = store_compacted(o, _mm256_castsi256_si128(units), CHARACTER_START_COMPACTIONS[starts & 0xFF]);
    stored += store_compacted(o + stored, _mm256_extracti128_si256(units, 1),
                              CHARACTER_START_COMPACTIONS[(starts >> 8) & 0xFF]);
    return stored;
}

// 0x00 sixteen times, then 0xFF sixteen times: loaded from 16 - n, the bytes
// from position n on are 0xFF.
alignas(16) inline constexpr unsigned char FILL_FROM[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The n bytes at p (n < 16) as a 16-byte vector followed by 0xFF, a byte no
// block decodes: read with a few loads that stay within the n bytes, two of a
// size overlapping where n falls between sizes.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i load_part_block(const unsigned char* p, size_t n) {
    uint64_t low = 0;
    uint64_t high = 0;
    if (n >= 8) {
        std::memcpy(&low, p, 8);
        std::memcpy(&high, p + n - 8, 8);
        high = (high >> (8 * (15 - n))) >> 8;  // its last n - 8 bytes (a shift by 64 would be undefined)
    } else if (n >= 4) {
        uint32_t front;
        uint32_t back;
        std::memcpy(&front, p, 4);
        std::memcpy(&back, p + n - 4, 4);
        low = front | ((uint64_t{back} >> (8 * (8 - n))) << 32);
    } else if (n > 0) {
        low = p[0] | (uint64_t{p[n / 2]} << (8 * (n / 2))) | (uint64_t{p[n - 1]} << (8 * (n - 1)));
    }
    const __m128i fill = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FILL_FROM + 16 - n));
    return _mm_or_si128(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)), fill);
}

// 0 to 15, then 0x80 sixteen times: loaded from s, the byte shuffle that
// moves a vector's bytes s places toward its front, zeros behind.
alignas(16) inline constexpr unsigned char SHIFT_FROM[32] = {
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// load_part_block for n < 32 bytes, as a 32-byte vector. From 16 bytes on,
// the back half is the text's last 16 bytes moved to their place.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load_wide_part_block(const unsigned char* p, size_t n) {
    if (n >= 16) {
        const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        const __m128i shift = _mm_loadu_si128(reinterpret_cast<const __m128i*>(SHIFT_FROM + 32 - n));
        const __m128i fill = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FILL_FROM + 32 - n));
        const __m128i back = _mm_or_si128(_mm_shuffle_epi8(last, shift), fill);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(front), back, 1);
    }
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load_part_block(p, n)),
                                   _mm_set1_epi8(static_cast<char>(0xFF)), 1);
}

// Decodes the characters at the front of a 16-byte block of which the first
// `limit` bytes are input (the rest is 0xFF), as utf8_block_decoder_of
// (platform/simd_utf8_block.h) describes, and stores their units at *o (32 bytes are written), advancing
// it; returns the bytes they take, 0 when none.
template <e_utf8_strictness strictness>
[[gnu::target("ssse3"), gnu::always_inline]] inline unsigned decode_16_byte_block(unsigned char** o, __m128i bytes,
                                                                                  unsigned limit) {
    const __m128i zero = _mm_setzero_si128();
    if ((static_cast<uint32_t>(_mm_movemask_epi8(bytes)) & ((1u << limit) - 1)) == 0) {
        // ASCII: each byte is a whole character and its own unit.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(*o), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(*o + 16), _mm_unpackhi_epi8(bytes, zero));
        *o += 2 * limit;
        return limit;
    }
    unsigned span;
    const uint32_t starts = decoded_utf8_starts<BLOCK_INPUT_SIZE>(classify<strictness>(bytes), &span);
    if (span == 0) {
        return 0;
    }
    const __m128i second = _mm_srli_si128(bytes, 1);
    const __m128i third = _mm_srli_si128(bytes, 2);
    const __m128i low_units =
        units_at(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(second, zero), _mm_unpacklo_epi8(third, zero));
    const __m128i high_units =
        units_at(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(second, zero), _mm_unpackhi_epi8(third, zero));
    *o += store_compacted(*o, low_units, CHARACTER_START_COMPACTIONS[starts & 0xFF]);
    *o += store_compacted(*o, high_units, CHARACTER_START_COMPACTIONS[starts >> 8]);
    return span;
}

// decode_16_byte_block for a 32-byte block (64 bytes are written).
template <e_utf8_strictness strictness>
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned decode_32_byte_block(unsigned char** o, __m256i bytes,
                                                                                 unsigned limit) {
    const __m128i front = _mm256_castsi256_si128(bytes);
    const __m128i back = _mm256_extracti128_si256(bytes, 1);
    const auto input = static_cast<uint32_t>((uint64_t{1} << limit) - 1);
    if ((static_cast<uint32_t>(_mm256_movemask_epi8(bytes)) & input) == 0) {
        // ASCII: each byte is a whole character and its own unit.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(*o), _mm256_cvtepu8_epi16(front));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(*o + 32), _mm256_cvtepu8_epi16(back));
        *o += 2 * limit;
        return limit;
    }
    unsigned span;
    const uint32_t starts = decoded_utf8_starts<WIDE_BLOCK_INPUT_SIZE>(classify<strictness>(bytes), &span);
    if (span == 0) {
        return 0;
    }
    // Each position's byte and the two after it, as 16-bit lanes in order:
    // positions 0-15 from the front half, 16-31 from the back half.
    const __m128i front_second = _mm_alignr_epi8(back, front, 1);
    const __m128i front_third = _mm_alignr_epi8(back, front, 2);
    const __m256i front_units =
        units_at(_mm256_cvtepu8_epi16(front), _mm256_cvtepu8_epi16(front_second), _mm256_cvtepu8_epi16(front_third));
    *o += store_starts(*o, front_units, starts & 0xFFFF);
    if (span > 16) {
        const __m256i back_units = units_at(_mm256_cvtepu8_epi16(back), _mm256_cvtepu8_epi16(_mm_srli_si128(back, 1)),
                                            _mm256_cvtepu8_epi16(_mm_srli_si128(back, 2)));
        *o += store_starts(*o, back_units, starts >> 16);
    }
    return span;
}

}  // namespace utf8_block_kernel

// The 16-byte block decoders of utf8_block_decoder_of (platform/simd_utf8_block.h):
// whole blocks, then, to_text_end, the part block left at the end of the text
// (fewer than 16 bytes), decoded as a block would be from loads that read
// only the text's bytes.
template <e_utf8_strictness strictness, bool to_text_end>
[[gnu::target("ssse3")]] void decode_utf8_16_byte_blocks(unsigned char** out, const unsigned char* out_end,
                                                         const unsigned char** in, const unsigned char* in_end) {
    using namespace utf8_block_kernel;
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (i < in_end && static_cast<size_t>(out_end - o) >= BLOCK_OUTPUT_SIZE) {
        const size_t left = static_cast<size_t>(in_end - i);
        if (!to_text_end && left < BLOCK_INPUT_SIZE) {
            break;
        }
        if (*i >= 0xF0) {
            // A character outside the BMP starts the block: its pair, or stop.
            if (left < 4 || !decode_utf8_four_byte_character(&o, &i)) {
                break;
            }
            continue;
        }
        const unsigned span =
            left >= BLOCK_INPUT_SIZE
                ? decode_16_byte_block<strictness>(&o, _mm_loadu_si128(reinterpret_cast<const __m128i*>(i)),
                                                   BLOCK_INPUT_SIZE)
                : decode_16_byte_block<strictness>(&o, load_part_block(i, left), static_cast<unsigned>(left));
        if (span == 0) {
            break;
        }
        i += span;
    }
    *out = o;
    *in = i;
}

// The same 32 bytes at a time.
template <e_utf8_strictness strictness, bool to_text_end>
[[gnu::target("avx2")]] void decode_utf8_32_byte_blocks(unsigned char** out, const unsigned char* out_end,
                                                        const unsigned char** in, const unsigned char* in_end) {
    using namespace utf8_block_kernel;
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (i < in_end && static_cast<size_t>(out_end - o) >= WIDE_BLOCK_OUTPUT_SIZE) {
        const size_t left = static_cast<size_t>(in_end - i);
        if (!to_text_end && left < WIDE_BLOCK_INPUT_SIZE) {
            break;
        }
        if (*i >= 0xF0) {
            // A character outside the BMP starts the block: its pair, or stop.
            if (left < 4 || !decode_utf8_four_byte_character(&o, &i)) {
                break;
            }
            continue;
        }
        const unsigned span =
            left >= WIDE_BLOCK_INPUT_SIZE
                ? decode_32_byte_block<strictness>(&o, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i)),
                                                   WIDE_BLOCK_INPUT_SIZE)
                : decode_32_byte_block<strictness>(&o, load_wide_part_block(i, left), static_cast<unsigned>(left));
        if (span == 0) {
            break;
        }
        i += span;
    }
    *out = o;
    *in = i;
}

#else  // no vector form: the dispatch gives no block decoder, and these are never called

template <e_utf8_strictness strictness, bool to_text_end>
void decode_utf8_16_byte_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

template <e_utf8_strictness strictness, bool to_text_end>
void decode_utf8_32_byte_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

#endif
