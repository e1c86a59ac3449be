// What the vector block kernels share: the block sizes and whether this
// processor can run them. The kernels take bytes and give bytes; when to call
// them is the converters' business.
#pragma once

#include <cstddef>

#include "platform/cpu_features.h"

// Bytes one block reads and may write: a block is converted only while this
// much input and output space is left.
inline constexpr size_t BLOCK_INPUT_SIZE = 16;
inline constexpr size_t BLOCK_OUTPUT_SIZE = 32;

// The same for the wide kernels, which take two blocks' worth at a time.
inline constexpr size_t WIDE_BLOCK_INPUT_SIZE = 32;
inline constexpr size_t WIDE_BLOCK_OUTPUT_SIZE = 64;

// True when this processor can run the block kernels (x86 with SSSE3).
inline bool block_coding_available() {
#if defined(__x86_64__)
    return cpu_has_ssse3();
#else
    return false;
#endif
}

// True when this processor can also run the wide kernels (x86 with AVX2).
inline bool wide_block_coding_available() {
#if defined(__x86_64__)
    return block_coding_available() && cpu_has_avx2();
#else
    return false;
#endif
}

// The widest block input size this processor runs, at most `at_most` bytes:
// WIDE_BLOCK_INPUT_SIZE with AVX2, BLOCK_INPUT_SIZE with SSSE3, else 0 (no
// block kernel; everything goes through the caller's scalar path).
inline size_t widest_block_input_size(size_t at_most = WIDE_BLOCK_INPUT_SIZE) {
    if (at_most >= WIDE_BLOCK_INPUT_SIZE && wide_block_coding_available()) {
        return WIDE_BLOCK_INPUT_SIZE;
    }
    return at_most >= BLOCK_INPUT_SIZE && block_coding_available() ? BLOCK_INPUT_SIZE : 0;
}
