// When the UTF-8 converter may decode a block at a time: the block kernel
// (platform/simd_utf8_block.h) knows only the usual sequence lengths, so it
// applies only where the UTF-8 row gives them and the processor can run it.
// Any other byte is left to the character-by-character decoder, so the two
// give the same units.
#pragma once

#include "platform/simd_utf8_block.h"

// The block decoder for a row whose class table (indexed by byte) is
// class_bits: when the table gives the usual lengths to 0xC2-0xF4, the widest
// one this processor runs (32 bytes with AVX2, 16 with SSSE3); else, and for
// NULL or a processor with neither, NULL.
a_utf8_block_decoder utf8_block_decoder(const unsigned char* class_bits);
