#include "platform/simd_utf8_block.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include <cstdint>

#include "platform/simd_lane_compaction.h"
#include "platform/simd_utf8_starts.h"

namespace {

// The positions of the block's byte classes.
a_utf8_block_classes classify(__m128i bytes) {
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
    return classes;
}

// The code unit of the character that would start at each of 8 positions,
// from its lead byte and the two bytes after it (16-bit lanes). Inlined: the
// call would cost as much as the work.
[[gnu::always_inline]] inline __m128i units_at(__m128i lead, __m128i second, __m128i third) {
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

}  // namespace

[[gnu::target("ssse3")]] void decode_utf8_blocks(unsigned char** out, const unsigned char* out_end,
                                                 const unsigned char** in, const unsigned char* in_end) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    const __m128i zero = _mm_setzero_si128();
    while (static_cast<size_t>(in_end - i) >= BLOCK_INPUT_SIZE &&
           static_cast<size_t>(out_end - o) >= BLOCK_OUTPUT_SIZE) {
        if (*i >= 0xF0) {
            // A character outside the BMP starts the block: its pair, or stop.
            if (!decode_utf8_four_byte_character(&o, &i)) {
                break;
            }
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i));
        if (_mm_movemask_epi8(bytes) == 0) {
            // ASCII: each byte is a whole character and its own unit.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi8(bytes, zero));
            i += BLOCK_INPUT_SIZE;
            o += BLOCK_OUTPUT_SIZE;
            continue;
        }
        unsigned span;
        const uint32_t starts = decoded_utf8_starts<BLOCK_INPUT_SIZE>(classify(bytes), &span);
        if (span == 0) {
            break;
        }
        const __m128i second = _mm_srli_si128(bytes, 1);
        const __m128i third = _mm_srli_si128(bytes, 2);
        const __m128i low_units =
            units_at(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(second, zero), _mm_unpacklo_epi8(third, zero));
        const __m128i high_units =
            units_at(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(second, zero), _mm_unpackhi_epi8(third, zero));
        o += store_compacted(o, low_units, CHARACTER_START_COMPACTIONS[starts & 0xFF]);
        o += store_compacted(o, high_units, CHARACTER_START_COMPACTIONS[starts >> 8]);
        i += span;
    }
    *out = o;
    *in = i;
}

#else  // no vector form: every character goes one by one

void decode_utf8_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

#endif
