// What the vector block kernels share: the block sizes and whether this
// processor can run them. The kernels take bytes and give bytes; when to call
// them is the converters' business.
#pragma once

#include <cstddef>

// Bytes one block reads and may write: a block is converted only while this
// much input and output space is left.
inline constexpr size_t BLOCK_INPUT_SIZE = 16;
inline constexpr size_t BLOCK_OUTPUT_SIZE = 32;

// The same for the wide kernels, which take two blocks' worth at a time.
inline constexpr size_t WIDE_BLOCK_INPUT_SIZE = 32;
inline constexpr size_t WIDE_BLOCK_OUTPUT_SIZE = 64;

// True when this processor can run the block kernels (x86 with SSSE3).
bool block_coding_available();

// True when this processor can also run the wide kernels (x86 with AVX2).
bool wide_block_coding_available();
