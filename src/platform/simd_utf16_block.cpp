#include "platform/simd_utf16_block.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include <array>

#include "platform/simd_lane_compaction.h"

namespace {

// For each pair of 4-bit sets (bits 0-3: lanes of 2-byte characters, bits
// 4-7: lanes of 3-byte characters), the shuffle that keeps the first 1, 2 or
// 3 bytes of each 32-bit lane.
constexpr std::array<a_lane_compaction, 256> make_character_compactions() {
    std::array<a_lane_compaction, 256> compactions{};
    for (unsigned classes = 0; classes < 256; ++classes) {
        a_lane_compaction& c = compactions[classes];
        unsigned kept = 0;
        for (unsigned lane = 0; lane < 4; ++lane) {
            // A lane in both sets never occurs; its entry is bounded all the same.
            const unsigned length = 1 + ((classes >> lane) & 1) + 2 * ((classes >> (lane + 4)) & 1);
            for (unsigned byte = 0; byte < length && byte < 4; ++byte) {
                c.shuffle[kept++] = static_cast<uint8_t>(4 * lane + byte);
            }
        }
        c.bytes = kept;
        while (kept < 16) {
            c.shuffle[kept++] = 0x80;
        }
    }
    return compactions;
}
constexpr std::array<a_lane_compaction, 256> CHARACTER_COMPACTIONS = make_character_compactions();

// Writes the UTF-8 of the 4 code units in `units` (32-bit lanes, none a
// surrogate) at o and returns the bytes written (16 bytes are stored).
[[gnu::target("ssse3")]] unsigned encode_four_units(unsigned char* o, __m128i units) {
    const __m128i low6 = _mm_set1_epi32(0x3F);
    const __m128i trail_marker = _mm_set1_epi32(0x80);
    const __m128i last = _mm_or_si128(_mm_and_si128(units, low6), trail_marker);
    const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(units, 6), low6), trail_marker);
    const __m128i two_byte_lead = _mm_or_si128(_mm_srli_epi32(units, 6), _mm_set1_epi32(0xC0));
    const __m128i three_byte_lead = _mm_or_si128(_mm_srli_epi32(units, 12), _mm_set1_epi32(0xE0));
    // Each lane holds its character's bytes in memory order.
    const __m128i two_byte = _mm_or_si128(two_byte_lead, _mm_slli_epi32(last, 8));
    const __m128i three_byte =
        _mm_or_si128(_mm_or_si128(three_byte_lead, _mm_slli_epi32(middle, 8)), _mm_slli_epi32(last, 16));
    const __m128i is_three = _mm_cmpgt_epi32(units, _mm_set1_epi32(0x7FF));
    const __m128i is_two = _mm_andnot_si128(is_three, _mm_cmpgt_epi32(units, _mm_set1_epi32(0x7F)));
    const __m128i longer = _mm_or_si128(is_two, is_three);
    const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_andnot_si128(longer, units), _mm_and_si128(is_two, two_byte)),
                                       _mm_and_si128(is_three, three_byte));
    const unsigned classes = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(is_two))) |
                             static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(is_three))) << 4;
    return store_compacted(o, bytes, CHARACTER_COMPACTIONS[classes]);
}

}  // namespace

[[gnu::target("ssse3")]] void encode_utf16_blocks(unsigned char** out, const unsigned char* out_end,
                                                  const unsigned char** in, const unsigned char* in_end) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    const __m128i zero = _mm_setzero_si128();
    while (static_cast<size_t>(in_end - i) >= BLOCK_INPUT_SIZE &&
           static_cast<size_t>(out_end - o) >= BLOCK_OUTPUT_SIZE) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i));
        const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800))),
                                                  _mm_set1_epi16(static_cast<short>(0xD800)));
        if (_mm_movemask_epi8(surrogate) != 0) {
            break;
        }
        const __m128i above_ascii = _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F));
        const __m128i above_signed = _mm_cmplt_epi16(units, zero);  // units 0x8000 and above
        if (_mm_movemask_epi8(_mm_or_si128(above_ascii, above_signed)) == 0) {
            // ASCII: each unit is one byte.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(units, units));
            o += 8;
        } else {
            o += encode_four_units(o, _mm_unpacklo_epi16(units, zero));
            o += encode_four_units(o, _mm_unpackhi_epi16(units, zero));
        }
        i += BLOCK_INPUT_SIZE;
    }
    *out = o;
    *in = i;
}

#else  // no vector form: the caller encodes unit by unit

void encode_utf16_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

#endif
