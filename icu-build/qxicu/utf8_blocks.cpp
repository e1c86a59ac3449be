// UTF-8 to UTF-16 16 bytes at a time with SSSE3, 32 with AVX2 (chosen when
// first used, by what the processor has): classify the bytes,
// check that every character up to the block's last whole one is well-formed,
// compute each position's unit as if a character started there, and keep the
// units of the positions where one does with one byte shuffle per 8 units.
// Every block that is not well-formed is left to the caller's decoder.
#include "utf8_blocks.h"
#include <immintrin.h>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t BLOCK_BYTES = 16;
constexpr int32_t WIDE_BLOCK_BYTES = 32;
constexpr uintptr_t PAGE_BYTES = 4096;

// For each set of 8 16-bit lanes (bit k for lane k), the byte shuffle that
// packs those lanes to the front, and how many there are.
struct LaneCompaction {
    std::array<uint8_t, 16> shuffle;  // source byte of each output byte; 0x80 gives 0
    int32_t lanes;
};

constexpr std::array<LaneCompaction, 256> make_lane_compactions() {
    std::array<LaneCompaction, 256> compactions{};
    for (unsigned set = 0; set < 256; ++set) {
        LaneCompaction& c = compactions[set];
        unsigned kept = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((set >> lane) & 1) {
                c.shuffle[kept++] = static_cast<uint8_t>(2 * lane);
                c.shuffle[kept++] = static_cast<uint8_t>(2 * lane + 1);
            }
        }
        c.lanes = static_cast<int32_t>(kept / 2);
        while (kept < 16) {
            c.shuffle[kept++] = 0x80;
        }
    }
    return compactions;
}

constexpr std::array<LaneCompaction, 256> LANE_COMPACTIONS = make_lane_compactions();

// The 16 bytes at `at`, of which `left` belong to the text: read in place
// when that cannot cross into another page, else copied (bytes past the text
// then read as 0).
[[gnu::target("ssse3"), gnu::no_sanitize_address]] inline __m128i load_block(const unsigned char* at, int32_t left) {
    if (left >= BLOCK_BYTES || (reinterpret_cast<uintptr_t>(at) % PAGE_BYTES) <= PAGE_BYTES - BLOCK_BYTES) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    alignas(16) unsigned char copy[BLOCK_BYTES] = {};
    std::memcpy(copy, at, static_cast<size_t>(left));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
}

// The unit of the character that would start at each of 8 positions, from
// its lead byte and the two bytes after it (16-bit lanes).
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i units_at(__m128i lead, __m128i second, __m128i third) {
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i second_bits = _mm_and_si128(second, low6);
    const __m128i third_bits = _mm_and_si128(third, low6);
    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lead, _mm_set1_epi16(0x1F)), 6), second_bits);
    const __m128i three =
        _mm_or_si128(_mm_or_si128(_mm_slli_epi16(lead, 12), _mm_slli_epi16(second_bits, 6)), third_bits);
    const __m128i is_three = _mm_cmpgt_epi16(lead, _mm_set1_epi16(0xDF));
    const __m128i is_two = _mm_andnot_si128(is_three, _mm_cmpgt_epi16(lead, _mm_set1_epi16(0x7F)));
    const __m128i is_one = _mm_cmplt_epi16(lead, _mm_set1_epi16(0x80));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(is_one, lead), _mm_and_si128(is_two, two)),
                        _mm_and_si128(is_three, three));
}

// Stores the lanes of `units` in `set` at out, packed, and returns how many
// (8 units are written).
[[gnu::target("ssse3"), gnu::always_inline]] inline int32_t store_lanes(UChar* out, __m128i units, unsigned set) {
    const LaneCompaction& c = LANE_COMPACTIONS[set];
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.shuffle.data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(units, shuffle));
    return c.lanes;
}

// A block's bytes by class as bit sets (bit k for byte k), bytes past the
// text left out.
struct BlockClasses {
    uint64_t trail;     // 80..BF
    uint64_t lead2;     // C2..DF
    uint64_t lead3;     // E0..EF
    uint64_t other;     // C0, C1, F0..FF
    uint64_t refused3;  // E0 before 80..9F (overlong), ED before A0..BF (surrogate)
};

// How many bytes at the block's front, of `in_text`, decode here: the whole
// characters up to the first byte of another class or the first lead whose
// character the text cuts; 0 when any of them is ill-formed (the caller's
// decoder reads the rest). *starts gets their first bytes.
inline int32_t decodable_span(const BlockClasses& c, int32_t in_text, uint64_t* starts) {
    const uint64_t inside = (uint64_t{1} << in_text) - 1;
    const uint64_t cut = (c.lead2 & ~(inside >> 1)) | (c.lead3 & ~(inside >> 2)) | c.other;
    const int32_t length = cut == 0 ? in_text : __builtin_ctzll(cut);
    const uint64_t span = (uint64_t{1} << length) - 1;
    const uint64_t lead2 = c.lead2 & span;
    const uint64_t lead3 = c.lead3 & span;
    // A trail byte wherever a lead wants one, within the span, and nowhere else.
    const uint64_t wanted_trails = (lead2 | lead3) << 1 | lead3 << 2;
    if (wanted_trails != (c.trail & span) || (c.refused3 & lead3) != 0) {
        return 0;
    }
    *starts = span & ~c.trail;
    return length;
}

// The 32 bytes at `at`, of which `left` belong to the text, as load_block.
[[gnu::target("avx2"), gnu::no_sanitize_address]] inline __m256i load_wide_block(const unsigned char* at,
                                                                                 int32_t left) {
    if (left >= WIDE_BLOCK_BYTES || (reinterpret_cast<uintptr_t>(at) % PAGE_BYTES) <= PAGE_BYTES - WIDE_BLOCK_BYTES) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    alignas(32) unsigned char copy[WIDE_BLOCK_BYTES] = {};
    std::memcpy(copy, at, static_cast<size_t>(left));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(copy));
}

// units_at for 16 positions at once (two groups of 8 in the two halves).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wide_units_at(__m256i lead, __m256i second, __m256i third) {
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i second_bits = _mm256_and_si256(second, low6);
    const __m256i third_bits = _mm256_and_si256(third, low6);
    const __m256i two =
        _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(lead, _mm256_set1_epi16(0x1F)), 6), second_bits);
    const __m256i three =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(lead, 12), _mm256_slli_epi16(second_bits, 6)), third_bits);
    const __m256i is_three = _mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0xDF));
    const __m256i is_two = _mm256_andnot_si256(is_three, _mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0x7F)));
    const __m256i is_one = _mm256_cmpgt_epi16(_mm256_set1_epi16(0x80), lead);
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(is_one, lead), _mm256_and_si256(is_two, two)),
                           _mm256_and_si256(is_three, three));
}

// The bytes of a 32-byte vector moved `count` places toward its front, zeros behind.
template <int count>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wide_shift_down(__m256i bytes) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(bytes, bytes, 0x81), bytes, count);
}

// The bytes of a mask within the text, as a bit set.
[[gnu::target("ssse3"), gnu::always_inline]] inline uint32_t bits(__m128i mask, uint32_t inside) {
    return static_cast<uint32_t>(_mm_movemask_epi8(mask)) & inside;
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t bits(__m256i mask, uint32_t inside) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(mask)) & inside;
}

// Where the bytes, their top bit flipped, are at least `value` (0x80..0xFF).
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i at_least(__m128i flipped, int value) {
    return _mm_cmpgt_epi8(flipped, _mm_set1_epi8(static_cast<char>(value - 0x81)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i at_least(__m256i flipped, int value) {
    return _mm256_cmpgt_epi8(flipped, _mm256_set1_epi8(static_cast<char>(value - 0x81)));
}

// The classes of a 16-byte block's bytes.
[[gnu::target("ssse3"), gnu::always_inline]] inline BlockClasses classify(__m128i block, __m128i second,
                                                                          uint32_t inside) {
    // With the top bit flipped, bytes compare as signed: 0x80 -> 0, 0xC0 -> 0x40.
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i flipped = _mm_xor_si128(block, top);
    const __m128i from_80 = at_least(flipped, 0x80);
    const __m128i from_c0 = at_least(flipped, 0xC0);
    const __m128i from_c2 = at_least(flipped, 0xC2);
    const __m128i from_e0 = at_least(flipped, 0xE0);
    const __m128i from_f0 = at_least(flipped, 0xF0);
    const __m128i second_below_a0 = _mm_cmplt_epi8(_mm_xor_si128(second, top), _mm_set1_epi8(0x20));
    const __m128i e0 = _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xE0)));
    const __m128i ed = _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xED)));
    return {bits(_mm_andnot_si128(from_c0, from_80), inside), bits(_mm_andnot_si128(from_e0, from_c2), inside),
            bits(_mm_andnot_si128(from_f0, from_e0), inside),
            bits(_mm_or_si128(_mm_andnot_si128(from_c2, from_c0), from_f0), inside),
            bits(_mm_or_si128(_mm_and_si128(e0, second_below_a0), _mm_andnot_si128(second_below_a0, ed)), inside)};
}

// The classes of a 32-byte block's bytes.
[[gnu::target("avx2"), gnu::always_inline]] inline BlockClasses wide_classify(__m256i block, __m256i second,
                                                                              uint32_t inside) {
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i flipped = _mm256_xor_si256(block, top);
    const __m256i from_80 = at_least(flipped, 0x80);
    const __m256i from_c0 = at_least(flipped, 0xC0);
    const __m256i from_c2 = at_least(flipped, 0xC2);
    const __m256i from_e0 = at_least(flipped, 0xE0);
    const __m256i from_f0 = at_least(flipped, 0xF0);
    const __m256i second_below_a0 = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), _mm256_xor_si256(second, top));
    const __m256i e0 = _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(0xE0)));
    const __m256i ed = _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(0xED)));
    return {
        bits(_mm256_andnot_si256(from_c0, from_80), inside), bits(_mm256_andnot_si256(from_e0, from_c2), inside),
        bits(_mm256_andnot_si256(from_f0, from_e0), inside),
        bits(_mm256_or_si256(_mm256_andnot_si256(from_c2, from_c0), from_f0), inside),
        bits(_mm256_or_si256(_mm256_and_si256(e0, second_below_a0), _mm256_andnot_si256(second_below_a0, ed)), inside)};
}

// The decoder 16 bytes at a time.
[[gnu::target("ssse3"), gnu::no_sanitize_address]] Utf8BlockProgress decode_blocks(const unsigned char* text,
                                                                                   int32_t bytes, UChar* units) {
    int32_t read = 0;
    int32_t written = 0;
    const __m128i zero = _mm_setzero_si128();
    while (read < bytes) {
        const int32_t left = bytes - read;
        const __m128i block = load_block(text + read, left);
        const int32_t in_text = left < BLOCK_BYTES ? left : BLOCK_BYTES;
        const uint32_t inside = (1u << in_text) - 1;
        UChar* out = units + written;
        if ((static_cast<uint32_t>(_mm_movemask_epi8(block)) & inside) == 0) {
            // ASCII: each byte is its own unit.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
            read += in_text;
            written += in_text;
            continue;
        }
        const __m128i second = _mm_srli_si128(block, 1);
        uint64_t starts = 0;
        const int32_t span = decodable_span(classify(block, second, inside), in_text, &starts);
        if (span == 0) {
            break;
        }
        const __m128i third = _mm_srli_si128(block, 2);
        const __m128i low =
            units_at(_mm_unpacklo_epi8(block, zero), _mm_unpacklo_epi8(second, zero), _mm_unpacklo_epi8(third, zero));
        const __m128i high =
            units_at(_mm_unpackhi_epi8(block, zero), _mm_unpackhi_epi8(second, zero), _mm_unpackhi_epi8(third, zero));
        const int32_t low_count = store_lanes(out, low, starts & 0xFF);
        written += low_count + store_lanes(out + low_count, high, (starts >> 8) & 0xFF);
        read += span;
    }
    return {read, written};
}

// The decoder 32 bytes at a time.
[[gnu::target("avx2"), gnu::no_sanitize_address]] Utf8BlockProgress decode_wide_blocks(const unsigned char* text,
                                                                                       int32_t bytes, UChar* units) {
    int32_t read = 0;
    int32_t written = 0;
    const __m256i zero = _mm256_setzero_si256();
    while (read < bytes) {
        const int32_t left = bytes - read;
        const __m256i block = load_wide_block(text + read, left);
        const int32_t in_text = left < WIDE_BLOCK_BYTES ? left : WIDE_BLOCK_BYTES;
        const uint32_t inside = static_cast<uint32_t>((uint64_t{1} << in_text) - 1);
        UChar* out = units + written;
        if ((static_cast<uint32_t>(_mm256_movemask_epi8(block)) & inside) == 0) {
            // ASCII: each byte is its own unit (the halves of the vector hold bytes 0-15 and 16-31).
            const __m256i in_order = _mm256_permute4x64_epi64(block, 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi8(in_order, zero));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_unpackhi_epi8(in_order, zero));
            read += in_text;
            written += in_text;
            continue;
        }
        const __m256i second = wide_shift_down<1>(block);
        uint64_t starts = 0;
        const int32_t span = decodable_span(wide_classify(block, second, inside), in_text, &starts);
        if (span == 0) {
            break;
        }
        const __m256i third = wide_shift_down<2>(block);
        // Positions 0-7 and 16-23, then 8-15 and 24-31.
        const __m256i low = wide_units_at(_mm256_unpacklo_epi8(block, zero), _mm256_unpacklo_epi8(second, zero),
                                          _mm256_unpacklo_epi8(third, zero));
        const __m256i high = wide_units_at(_mm256_unpackhi_epi8(block, zero), _mm256_unpackhi_epi8(second, zero),
                                           _mm256_unpackhi_epi8(third, zero));
        int32_t count = store_lanes(out, _mm256_castsi256_si128(low), starts & 0xFF);
        count += store_lanes(out + count, _mm256_castsi256_si128(high), (starts >> 8) & 0xFF);
        count += store_lanes(out + count, _mm256_extracti128_si256(low, 1), (starts >> 16) & 0xFF);
        count += store_lanes(out + count, _mm256_extracti128_si256(high, 1), (starts >> 24) & 0xFF);
        written += count;
        read += span;
    }
    return {read, written};
}

// The widest block the decoder may use: 32 bytes; test builds define it as
// 16, or 0 for one character at a time.
#ifndef QXICU_UTF8_WIDEST_BLOCK
#define QXICU_UTF8_WIDEST_BLOCK 32
#endif

// The widest block decoder the processor has; NULL for none.
using BlockDecoder = Utf8BlockProgress (*)(const unsigned char* text, int32_t bytes, UChar* units);

BlockDecoder block_decoder() {
    static const BlockDecoder chosen = []() -> BlockDecoder {
        __builtin_cpu_init();
        if (QXICU_UTF8_WIDEST_BLOCK >= WIDE_BLOCK_BYTES && __builtin_cpu_supports("avx2")) {
            return decode_wide_blocks;
        }
        if (QXICU_UTF8_WIDEST_BLOCK >= BLOCK_BYTES && __builtin_cpu_supports("ssse3")) {
            return decode_blocks;
        }
        return nullptr;
    }();
    return chosen;
}

}  // namespace

bool utf8_blocks_available() { return block_decoder() != nullptr; }

Utf8BlockProgress utf8_to_utf16_blocks(const unsigned char* text, int32_t bytes, UChar* units) {
    return block_decoder()(text, bytes, units);
}
