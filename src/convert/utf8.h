// UTF-8 helpers: the length, encoding and lax decoding of one character.
// Code points above U+10FFFF have no UTF-8 form here.
#pragma once

#include "locale/charset_info.h"

// The byte length of cp in UTF-8: 1 below U+0080, 2 below U+0800, 3 below
// U+10000, 4 up to U+10FFFF, 0 above.
unsigned utf8_length(unsigned long cp);

// Writes the UTF-8 form of cp (surrogate values are encoded like any other
// value) into buf, as many of its bytes as fit in size. Returns the full
// length even when not all of it was written; 0, writing nothing, above U+10FFFF.
unsigned utf8_encode(unsigned char* buf, unsigned size, unsigned long cp);

// Decodes the character at p (n bytes available) and stores its value in *cp.
// Returns the bytes it spans: 0 (cp 0) when n is 0; 1 (cp = the byte) for a
// byte outside 0xC0-0xF4; n (cp 0) when the character is cut by the end of the
// n bytes. Trail counts come from charset's class table (normally the "UTF-8"
// row; a row without one gives 0); trail bytes are not checked, so overlong
// forms and encoded surrogates decode like any other sequence.
unsigned utf8_decode(const CharsetInfo* charset, const unsigned char* p, unsigned n, unsigned long* cp);
