#include "platform/simd_latin1_block.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include <array>

#include "platform/simd_lane_compaction.h"

namespace {

// Byte b becomes its lead/trail lane; a byte below 0x80 keeps only its lead.
constexpr std::array<a_lane_compaction, 256> PAIR_COMPACTIONS = make_lane_compactions(true);

}  // namespace

[[gnu::target("ssse3")]] void encode_latin1_blocks(unsigned char** out, const unsigned char* out_end,
                                                   const unsigned char** in, const unsigned char* in_end) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (static_cast<size_t>(in_end - i) >= BLOCK_INPUT_SIZE &&
           static_cast<size_t>(out_end - o) >= BLOCK_OUTPUT_SIZE) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i));
        const unsigned two_byte = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (two_byte == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
            i += BLOCK_INPUT_SIZE;
            o += BLOCK_INPUT_SIZE;
            continue;
        }
        // Byte b >= 0x80 becomes 0xC0 | b >> 6 and 0x80 | (b & 0x3F).
        const __m128i high = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
        const __m128i top_bits = _mm_and_si128(_mm_srli_epi16(bytes, 6), _mm_set1_epi8(0x03));
        const __m128i two_byte_lead = _mm_or_si128(top_bits, _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i lead = _mm_or_si128(_mm_and_si128(high, two_byte_lead), _mm_andnot_si128(high, bytes));
        const __m128i trail =
            _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi8(0x3F)), _mm_set1_epi8(static_cast<char>(0x80)));
        o += store_compacted(o, _mm_unpacklo_epi8(lead, trail), PAIR_COMPACTIONS[two_byte & 0xFF]);
        o += store_compacted(o, _mm_unpackhi_epi8(lead, trail), PAIR_COMPACTIONS[two_byte >> 8]);
        i += BLOCK_INPUT_SIZE;
    }
    *out = o;
    *in = i;
}

#else  // no vector form: the caller encodes byte by byte

void encode_latin1_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

#endif
