// UTF-8 into native UTF-16 sixteen bytes at a time, for text of 1- to 3-byte
// characters: the vector form of the lax decoder's common case. It applies
// only where the UTF-8 row gives the usual lengths (0xC2-0xDF lead 2 bytes,
// 0xE0-0xEF 3 bytes) and the processor has byte shuffles; any other byte is
// left to the character-by-character decoder, so the two give the same units.
#pragma once

#include "convert/block_coding.h"

// True when blocks can be decoded here for a row whose class table (indexed
// by byte) is class_bits: the table gives the usual lengths to 0xC2-0xEF and
// the processor has SSSE3. False for NULL.
bool utf8_block_decoding_applies(const unsigned char* class_bits);

// Decodes [*in, in_end) into [*out, out_end) a block at a time while a whole
// block's input and output fit, advancing both. A block decodes the whole
// characters at its front that are ASCII bytes or 2- and 3-byte sequences
// whose trail bytes are 0x80-0xBF, up to the first byte that is anything else
// (a stray trail byte, a lead byte without its trail bytes, 0xC0, 0xC1,
// 0xF0-0xFF) and up to the last character that surely ends inside the block.
// Stops when a block decodes nothing, leaving that character to the caller.
// Output bytes beyond *out, within BLOCK_OUTPUT_SIZE, may be overwritten.
// Only to be called where utf8_block_decoding_applies.
void decode_utf8_blocks(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                        const unsigned char* in_end);
