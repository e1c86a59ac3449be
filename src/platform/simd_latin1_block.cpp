/*
 * Encodes Latin-1 bytes as UTF-8 in 16-byte (SSSE3) and 32-byte (AVX2) blocks. Each loop loads a
 * block and, when no byte has its top bit set, copies it unchanged. Otherwise it builds a lead and
 * a trail byte for every input byte, interleaves them into pairs, and stores each group of 8 pairs
 * through PAIR_COMPACTIONS, indexed by that group's 8 top-bit mask bits, so bytes below 0x80 lose
 * their trail. Both loops advance *in and *out in place and stop before a block that does not fit.
 */
#include "platform/simd_latin1_block.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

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
        // Bit k is set when byte k is 0x80 or above.
        const unsigned two_byte = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (two_byte == 0) {
            // An ASCII block is its own UTF-8, so the output grows by only the input size.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
            i += BLOCK_INPUT_SIZE;
            o += BLOCK_INPUT_SIZE;
            continue;
        }
        // Byte b >= 0x80 becomes 0xC0 | b >> 6 and 0x80 | (b & 0x3F).
        const __m128i high = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
        // The 16-bit shift pulls in bits from the neighbouring byte, and the 0x03 mask drops them.
        // Example 0xE9: 0xE9 >> 6 = 3, so the lead is 0xC3 and the trail is 0x80 | 0x29 = 0xA9.
        const __m128i top_bits = _mm_and_si128(_mm_srli_epi16(bytes, 6), _mm_set1_epi8(0x03));
        const __m128i two_byte_lead = _mm_or_si128(top_bits, _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i lead = _mm_or_si128(_mm_and_si128(high, two_byte_lead), _mm_andnot_si128(high, bytes));
        const __m128i trail =
            _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi8(0x3F)), _mm_set1_epi8(static_cast<char>(0x80)));
        // Bytes 0-7 as lead/trail pairs. The compaction keeps every lead and only the trails of
        // high bytes, so it writes 8 plus the number of high bytes among them.
        o += store_compacted(o, _mm_unpacklo_epi8(lead, trail), PAIR_COMPACTIONS[two_byte & 0xFF]);
        o += store_compacted(o, _mm_unpackhi_epi8(lead, trail), PAIR_COMPACTIONS[two_byte >> 8]);
        i += BLOCK_INPUT_SIZE;
    }
    *out = o;
    *in = i;
}

[[gnu::target("avx2")]] void encode_latin1_wide_blocks(unsigned char** out, const unsigned char* out_end,
                                                       const unsigned char** in, const unsigned char* in_end) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (static_cast<size_t>(in_end - i) >= WIDE_BLOCK_INPUT_SIZE &&
           static_cast<size_t>(out_end - o) >= WIDE_BLOCK_OUTPUT_SIZE) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(i));
        const auto two_byte = static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
        if (two_byte == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), bytes);
            i += WIDE_BLOCK_INPUT_SIZE;
            o += WIDE_BLOCK_INPUT_SIZE;
            continue;
        }
        // Byte b >= 0x80 becomes 0xC0 | b >> 6 and 0x80 | (b & 0x3F).
        const __m256i high = _mm256_cmpgt_epi8(_mm256_setzero_si256(), bytes);
        const __m256i top_bits = _mm256_and_si256(_mm256_srli_epi16(bytes, 6), _mm256_set1_epi8(0x03));
        const __m256i two_byte_lead = _mm256_or_si256(top_bits, _mm256_set1_epi8(static_cast<char>(0xC0)));
        // Takes the 2-byte lead where the byte's sign bit (high) is set, and the byte itself
        // elsewhere.
        const __m256i lead = _mm256_blendv_epi8(bytes, two_byte_lead, high);
        const __m256i trail =
            _mm256_or_si256(_mm256_and_si256(bytes, _mm256_set1_epi8(0x3F)), _mm256_set1_epi8(static_cast<char>(0x80)));
        // Within each 16-byte half: bytes 0-7 in the low pairs, 8-15 in the high ones.
        const __m256i low_pairs = _mm256_unpacklo_epi8(lead, trail);
        const __m256i high_pairs = _mm256_unpackhi_epi8(lead, trail);
        // The unpacks work within each 128-bit half, so the four stores take bytes 0-7, 8-15,
        // 16-23 and 24-31 in turn, matching the mask bytes used.
        o += store_compacted(o, _mm256_castsi256_si128(low_pairs), PAIR_COMPACTIONS[two_byte & 0xFF]);
        o += store_compacted(o, _mm256_castsi256_si128(high_pairs), PAIR_COMPACTIONS[(two_byte >> 8) & 0xFF]);
        o += store_compacted(o, _mm256_extracti128_si256(low_pairs, 1), PAIR_COMPACTIONS[(two_byte >> 16) & 0xFF]);
        o += store_compacted(o, _mm256_extracti128_si256(high_pairs, 1), PAIR_COMPACTIONS[two_byte >> 24]);
        i += WIDE_BLOCK_INPUT_SIZE;
    }
    *out = o;
    *in = i;
}

#else  // no vector form: the caller encodes byte by byte

// Leaves both pointers where they are, so the caller encodes everything.
void encode_latin1_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

void encode_latin1_wide_blocks(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*) {}

#endif
