// When the UTF-8 converter may decode a block at a time: the block kernel
// (platform/simd_utf8_block.h) knows only the usual sequence lengths, so it
// applies only where the UTF-8 row gives them and the processor can run it.
// Any other byte is left to the character-by-character decoder, so the two
// give the same units.
#pragma once

#include "platform/simd_utf8_block.h"

// True when blocks can be decoded here for a row whose class table (indexed
// by byte) is class_bits: the table gives the usual lengths to 0xC2-0xEF and
// the processor has SSSE3. False for NULL.
bool utf8_block_decoding_applies(const unsigned char* class_bits);
