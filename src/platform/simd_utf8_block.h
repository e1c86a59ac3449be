// UTF-8 into native UTF-16 sixteen bytes at a time, for text of 1- to 3-byte
// characters in their usual lengths (0xC2-0xDF lead 2 bytes, 0xE0-0xEF 3
// bytes). It needs a processor with byte shuffles; any other byte is left to
// the caller's character-by-character decoder.
#pragma once

#include "platform/simd_block.h"

// Decodes [*in, in_end) into [*out, out_end) a block at a time while a whole
// block's input and output fit, advancing both. A block decodes the whole
// characters at its front that are ASCII bytes or 2- and 3-byte sequences
// whose trail bytes are 0x80-0xBF, up to the first byte that is anything else
// (a stray trail byte, a lead byte without its trail bytes, 0xC0, 0xC1,
// 0xF0-0xFF) and up to the last character that surely ends inside the block.
// Stops when a block decodes nothing, leaving that character to the caller.
// Output bytes beyond *out, within BLOCK_OUTPUT_SIZE, may be overwritten.
// Only to be called where block_coding_available.
void decode_utf8_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                        const unsigned char* in_end);
