// UTF-8 into native UTF-16 16 or 32 bytes at a time, for text of characters
// in their usual lengths (0xC2-0xDF lead 2 bytes, 0xE0-0xEF 3 bytes, 0xF0-0xF4
// 4 bytes). The 16-byte form needs a processor with byte shuffles, the 32-byte
// form one with 32-byte vectors; any other byte is left to the caller's
// character-by-character decoder.
#pragma once

#include "platform/simd_block.h"

// Decodes [*in, in_end) into [*out, out_end) a block at a time while a whole
// block's input and output fit, advancing both. A block decodes the whole
// characters at its front that are ASCII bytes or 2- and 3-byte sequences
// whose trail bytes are 0x80-0xBF, up to the first byte that is anything else
// (a stray trail byte, a lead byte without its trail bytes, 0xC0, 0xC1,
// 0xF0-0xFF) and up to the last character that surely ends inside the block.
// A block that starts with a 4-byte sequence (lead 0xF0-0xF4, trail bytes
// 0x80-0xBF) of a value from U+10000 to U+10FFFF gives its surrogate pair and
// the next block starts after it. Stops when a block decodes nothing, leaving
// that character to the caller.
// Output bytes beyond *out, within BLOCK_OUTPUT_SIZE, may be overwritten.
// Only to be called where block_coding_available.
void decode_utf8_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                        const unsigned char* in_end);

// The same 32 bytes at a time, while WIDE_BLOCK_INPUT_SIZE bytes of input and
// WIDE_BLOCK_OUTPUT_SIZE of output are left (output beyond *out within that
// size may be overwritten): the characters it decodes give the units
// decode_utf8_blocks gives, and it stops before every byte decode_utf8_blocks
// stops before. Only to be called where wide_block_coding_available.
void decode_utf8_wide_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                             const unsigned char* in_end);

// One of the two block decoders above.
using a_utf8_block_decoder = void (*)(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                      const unsigned char* in_end);
