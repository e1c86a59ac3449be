// Latin-1 into UTF-8 sixteen bytes at a time: every byte stands for the code
// point of its own value, so bytes below 0x80 are copied and the others take
// two bytes. It needs a processor with byte shuffles.
#pragma once

#include "platform/simd_block.h"

// Encodes [*in, in_end) into [*out, out_end) a block at a time while a whole
// block's input and output fit, advancing both; the tail is left to the
// caller. Output bytes beyond *out, within BLOCK_OUTPUT_SIZE, may be
// overwritten. Only to be called where block_coding_available.
void encode_latin1_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                          const unsigned char* in_end);
