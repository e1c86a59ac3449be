// The front of UTF-8 text decoded to UTF-16 16 or 32 bytes at a time, for the
// sort keys' decoder: only well-formed characters of one to three bytes; the
// caller decodes the rest one character at a time.
#pragma once
#include <unicode/utypes.h>

// How far a block decode came: bytes read, units written.
struct Utf8BlockProgress {
    int32_t read;
    int32_t written;
};

// UTF-16 units past a text's `bytes` units that utf8_to_utf16_blocks may
// overwrite: the caller's room holds bytes + this many.
constexpr int32_t UTF8_BLOCK_SLACK_UNITS = 32;

// True when the processor has the byte shuffles utf8_to_utf16_blocks needs.
bool utf8_blocks_available();

// Decodes whole blocks of the `bytes` bytes at text into units while each
// block up to its last whole character is well-formed: ASCII, C2..DF + trail,
// E0..EF + two trails (neither overlong nor a surrogate). Stops before the
// first block that is not (a 4-byte character, any ill-formed byte, a
// character cut by the end of the text), always at a character boundary, so
// the caller's decoder goes on from there as it would have from the start.
// May read up to 31 bytes past the text when they lie in the same memory page
// (their values are never used) and may overwrite UTF8_BLOCK_SLACK_UNITS
// units past the text's `bytes` units. Only where utf8_blocks_available.
Utf8BlockProgress utf8_to_utf16_blocks(const unsigned char* text, int32_t bytes, UChar* units);
