// UTF-8 into native UTF-16 16 or 32 bytes at a time, for text of characters
// in their usual lengths (0xC2-0xDF lead 2 bytes, 0xE0-0xEF 3 bytes, 0xF0-0xF4
// 4 bytes): one kernel, header-only, serving the library's lax UTF-8 and the
// ICU build's strict reading alike. The 16-byte form needs a processor with
// byte shuffles, the 32-byte form one with 32-byte vectors; any other byte is
// left to the caller's character-by-character decoder.
#pragma once

#include <cstddef>

#include "platform/simd_block.h"
#include "platform/simd_utf8_block_x86.h"
#include "platform/simd_utf8_starts.h"

// A block decoder (see utf8_block_decoder_of).
using a_utf8_block_decoder = void (*)(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                      const unsigned char* in_end);

// Whether a decoder stops at the last whole block or reads the text to its end.
enum class e_utf8_block_reach {
    whole_blocks,  // input that may go on past in_end (a stream's window)
    text_end,      // a whole text: the part block left at its end is decoded too
};

// The block decoder of blocks of `block_bytes` (BLOCK_INPUT_SIZE or
// WIDE_BLOCK_INPUT_SIZE; anything else gives NULL: one character at a time)
// of that strictness and reach. It decodes [*in, in_end) into [*out, out_end)
// a block at a time while a block's output fits, advancing both: a block
// decodes the whole characters at its front that are ASCII bytes or 2- and
// 3-byte sequences whose trail bytes are 0x80-0xBF, up to the first byte that
// is anything else (a stray trail byte, a lead byte without its trail bytes,
// 0xC0, 0xC1, 0xF0-0xFF), up to the first character the strictness refuses,
// and up to the last character that surely ends inside the block. A block
// that starts with a 4-byte sequence (lead 0xF0-0xF4, trail bytes 0x80-0xBF)
// of a value from U+10000 to U+10FFFF gives its surrogate pair and the next
// block starts after it. Whole blocks only, or, reading to the text end, the
// part block left there too, decoded as a block would be from loads that read
// only the text's bytes (its characters cut by the end are left alone). Stops
// when a block decodes nothing, leaving that character to the caller. Output
// bytes beyond *out, within the block's output size, may be overwritten. Only
// to be used where block_coding_available (16 bytes) or
// wide_block_coding_available (32 bytes). Given room for a block's output,
// both widths read to the text end decode the same units, and stop before
// the same first byte they cannot decode; over whole blocks only, each also
// stops at its own last whole block (50 ASCII bytes: at 48 in 16-byte blocks,
// at 32 in 32-byte blocks), so a byte past it is never reached.
template <e_utf8_strictness strictness, e_utf8_block_reach reach>
a_utf8_block_decoder utf8_block_decoder_of(size_t block_bytes) {
    constexpr bool to_text_end = reach == e_utf8_block_reach::text_end;
    if (block_bytes == WIDE_BLOCK_INPUT_SIZE) {
        return decode_utf8_32_byte_blocks<strictness, to_text_end>;
    }
    return block_bytes == BLOCK_INPUT_SIZE ? decode_utf8_16_byte_blocks<strictness, to_text_end> : nullptr;
}

// The library's lax decoders of whole 16-byte and 32-byte blocks.
inline constexpr a_utf8_block_decoder decode_utf8_blocks = decode_utf8_16_byte_blocks<e_utf8_strictness::lax, false>;
inline constexpr a_utf8_block_decoder decode_utf8_wide_blocks =
    decode_utf8_32_byte_blocks<e_utf8_strictness::lax, false>;

// The widest block decoder this processor runs, of blocks of at most
// `at_most` bytes (see widest_block_input_size); NULL when there is none.
template <e_utf8_strictness strictness, e_utf8_block_reach reach>
a_utf8_block_decoder widest_utf8_block_decoder(size_t at_most = WIDE_BLOCK_INPUT_SIZE) {
    return utf8_block_decoder_of<strictness, reach>(widest_block_input_size(at_most));
}
