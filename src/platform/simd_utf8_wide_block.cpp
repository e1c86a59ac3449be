#include "platform/simd_utf8_block.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "platform/simd_lane_compaction.h"
#include "platform/simd_utf8_starts.h"

namespace {

// The positions of the block's byte classes (the 32-byte form of the 16-byte
// kernel's classification).
[[gnu::target("avx2"), gnu::always_inline]] inline a_utf8_block_classes classify_wide(__m256i bytes) {
    // With the top bit flipped, bytes compare as signed: 0x80 -> 0, 0xC0 -> 0x40.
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
    classes.unusual = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_andnot_si256(from_c2, from_c0), from_f0)));
    return classes;
}

// The code unit of the character that would start at each of 16 positions,
// from its lead byte and the two bytes after it (16-bit lanes).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i units_at_wide(__m256i lead, __m256i second,
                                                                          __m256i third) {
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

}  // namespace

[[gnu::target("avx2")]] void decode_utf8_wide_blocks(unsigned char** out, const unsigned char* out_end,
                                                     const unsigned char** in, const unsigned char* in_end) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (static_cast<size_t>(in_end - i) >= WIDE_BLOCK_INPUT_SIZE &&
           static_cast<size_t>(out_end - o) >= WIDE_BLOCK_OUTPUT_SIZE) {
        if (*i >= 0xF0) {
            // A character outside the BMP starts the block: its pair, or stop.
            if (!decode_utf8_four_byte_character(&o, &i)) {
                break;
            }
            continue;
        }
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i));
        const __m128i front = _mm256_castsi256_si128(bytes);
        const __m128i back = _mm256_extracti128_si256(bytes, 1);
        if (_mm256_movemask_epi8(bytes) == 0) {
            // ASCII: each byte is a whole character and its own unit.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(front));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), _mm256_cvtepu8_epi16(back));
            i += WIDE_BLOCK_INPUT_SIZE;
            o += WIDE_BLOCK_OUTPUT_SIZE;
            continue;
        }
        unsigned span;
        const uint32_t starts = decoded_utf8_starts<WIDE_BLOCK_INPUT_SIZE>(classify_wide(bytes), &span);
        if (span == 0) {
            break;
        }
        // Each position's byte and the two after it, as 16-bit lanes in order:
        // positions 0-15 from the front half, 16-31 from the back half.
        const __m128i front_second = _mm_alignr_epi8(back, front, 1);
        const __m128i front_third = _mm_alignr_epi8(back, front, 2);
        const __m256i front_units =
            units_at_wide(_mm256_cvtepu8_epi16(front), _mm256_cvtepu8_epi16(front_second),
                          _mm256_cvtepu8_epi16(front_third));
        o += store_starts(o, front_units, starts & 0xFFFF);
        if (span > 16) {
            const __m256i back_units =
                units_at_wide(_mm256_cvtepu8_epi16(back), _mm256_cvtepu8_epi16(_mm_srli_si128(back, 1)),
                              _mm256_cvtepu8_epi16(_mm_srli_si128(back, 2)));
            o += store_starts(o, back_units, starts >> 16);
        }
        i += span;
    }
    *out = o;
    *in = i;
}

#else  // no vector form: every character goes one by one

void decode_utf8_wide_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

#endif
