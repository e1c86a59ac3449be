// Native UTF-16 into UTF-8 eight code units at a time, for text without
// surrogates: the vector form of the encoder's common case. It needs a
// processor with byte shuffles; blocks holding a surrogate are left to the
// unit-by-unit encoder, so the two give the same bytes.
#pragma once

#include "platform/simd_block.h"

// Encodes [*in, in_end) (native code units at an even address) into
// [*out, out_end) a block of 8 units at a time while a whole block's input and
// output fit, advancing both. Stops before a block that holds a surrogate
// (0xD800-0xDFFF), leaving it to the caller. Output bytes beyond *out, within
// BLOCK_OUTPUT_SIZE, may be overwritten. Only to be called where
// block_coding_available.
void encode_utf16_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                         const unsigned char* in_end);
