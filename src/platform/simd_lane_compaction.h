// Packing the bytes a block keeps to its front with one byte shuffle, from a
// table entry that says which bytes stay, in order, and how many. Shared by
// the x86 block kernels only.
#pragma once

#if defined(__x86_64__)
#include <emmintrin.h>
#include <tmmintrin.h>

#include <array>
#include <cstdint>

struct a_lane_compaction {
    std::array<uint8_t, 16> shuffle;  // source byte of each output byte; 0x80 gives 0
    unsigned bytes;                   // output bytes kept
};

// For each set of 8 lanes (bit k for lane k): both bytes of a lane in the set
// stay; of a lane outside it, its first byte stays when keep_first_outside,
// else nothing.
constexpr std::array<a_lane_compaction, 256> make_lane_compactions(bool keep_first_outside) {
    std::array<a_lane_compaction, 256> compactions{};
    for (unsigned lanes = 0; lanes < 256; ++lanes) {
        a_lane_compaction& c = compactions[lanes];
        unsigned kept = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            const bool in_set = (lanes >> lane) & 1;
            if (in_set || keep_first_outside) {
                c.shuffle[kept++] = static_cast<uint8_t>(2 * lane);
            }
            if (in_set) {
                c.shuffle[kept++] = static_cast<uint8_t>(2 * lane + 1);
            }
        }
        c.bytes = kept;
        while (kept < 16) {
            c.shuffle[kept++] = 0x80;
        }
    }
    return compactions;
}

// For the block decoders of UTF-8: a character's unit stays in the lane where
// it starts; other lanes are dropped.
inline constexpr std::array<a_lane_compaction, 256> CHARACTER_START_COMPACTIONS = make_lane_compactions(false);

// Stores the bytes of `lanes` that `c` keeps at o, in order, and returns how
// many (16 bytes are written).
[[gnu::target("ssse3")]] inline unsigned store_compacted(unsigned char* o, __m128i lanes, const a_lane_compaction& c) {
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.shuffle.data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(lanes, shuffle));
    return c.bytes;
}

#endif
