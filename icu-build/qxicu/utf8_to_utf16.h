// UTF-8 text turned into UTF-16 for ICU's UTF-16 entry points, read as ICU's
// UTF-8 compare and the fragmented iterators read it.
#pragma once
#include <unicode/utypes.h>
#include "platform/simd_block.h"

// UTF-16 units past a text's `bytes` units that utf8_to_utf16 may overwrite:
// what the widest block writes.
constexpr int32_t UTF8_TO_UTF16_SLACK_UNITS = WIDE_BLOCK_OUTPUT_SIZE / sizeof(UChar);

// Writes the UTF-16 form of the `bytes` bytes at text into units, which has
// room for `bytes` + UTF8_TO_UTF16_SLACK_UNITS units (no character takes more
// units than bytes), and returns the count written. Each ill-formed sequence
// (its longest start that could still have become a character, or one stray
// byte) becomes one U+FFFD, as U8_NEXT_OR_FFFD reads it. Reads nothing past
// the text.
int32_t utf8_to_utf16(const unsigned char* text, int32_t bytes, UChar* units);
