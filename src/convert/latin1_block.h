// Latin-1 into UTF-8 sixteen bytes at a time: every byte stands for the code
// point of its own value, so bytes below 0x80 are copied and the others take
// two bytes. The vector form of the single-byte shortcut for the set whose map
// is the identity; it needs a processor with byte shuffles.
#pragma once

#include <cstddef>

// Bytes one block reads and may write: a block is encoded only while this
// much input and output space is left.
inline constexpr size_t LATIN1_BLOCK_INPUT_SIZE = 16;
inline constexpr size_t LATIN1_BLOCK_OUTPUT_SIZE = 32;

// True when this processor can encode blocks (SSSE3).
bool latin1_block_encoding_available();

// Encodes [*in, in_end) into [*out, out_end) a block at a time while a whole
// block's input and output fit, advancing both; the tail is left to the
// caller. Output bytes beyond *out, within LATIN1_BLOCK_OUTPUT_SIZE, may be
// overwritten. Only to be called where latin1_block_encoding_available.
void encode_latin1_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                          const unsigned char* in_end);
