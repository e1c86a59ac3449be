// Hexadecimal digits to bytes and back.
#pragma once

// Value of a hex digit: 0-9 for '0'-'9', 10-15 for 'a'-'f' and 'A'-'F', else -1.
int hexvalue(char c);

// 1 when c is a hex digit of either case, else 0.
unsigned ishexchar(char c);

// Converts pairs of hex digits (either case, high half first) into consecutive bytes of out
// until at least `digits` characters are consumed (an odd count takes one more character).
// Returns 1 (at once for digits 0), or 0 at the first pair holding a non-digit; the bytes
// converted before it stay written. Reads no further than a NUL in hex.
unsigned hextobinary(const char* hex, unsigned char* out, unsigned digits);

// Writes 2n upper-case hex digits (high half first) for the n bytes; writes no terminator.
void binarytohex(const unsigned char* bytes, char* out, unsigned n);

// 1 when every character of s is a hex digit of either case (the empty text included), else 0.
unsigned ishexstring(const char* s);
