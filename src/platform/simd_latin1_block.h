// Latin-1 into UTF-8 16 or 32 bytes at a time: every byte stands for the code
// point of its own value, so bytes below 0x80 are copied and the others take
// two bytes. The 16-byte form needs a processor with byte shuffles, the
// 32-byte form one with 32-byte vectors.
#pragma once

#include "platform/simd_block.h"

// Encodes [*in, in_end) into [*out, out_end) a block at a time while a whole
// block's input and output fit, advancing both; the tail is left to the
// caller. Output bytes beyond *out, within BLOCK_OUTPUT_SIZE, may be
// overwritten. Only to be called where block_coding_available.
void encode_latin1_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                          const unsigned char* in_end);

// The same 32 bytes at a time, while WIDE_BLOCK_INPUT_SIZE bytes of input and
// WIDE_BLOCK_OUTPUT_SIZE of output are left (output beyond *out within that
// size may be overwritten). Only to be called where
// wide_block_coding_available.
void encode_latin1_wide_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                               const unsigned char* in_end);

// One of the two block encoders above.
using a_latin1_block_encoder = void (*)(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                        const unsigned char* in_end);
