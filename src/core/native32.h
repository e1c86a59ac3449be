// 32-bit integers to and from text in any radix from 2 to 36, without the C
// library's formatted I/O. Values keep 32-bit semantics on every platform.
#pragma once

#include <cstdint>

// Writes the text of value in radix (2..36) into buf, NUL-terminated: '-' and
// the magnitude's digits for a negative value in radix 10, the value's 32 bits
// as an unsigned number in every other radix (-1 in radix 16 is "ffffffff").
// A radix outside 2..36 gives "". buf must hold 33 bytes (12 for radix 10).
// Returns buf.
char* i32toa(int32_t value, char* buf, int radix);

// Writes the digits of value in radix (2..36) into buf, most significant first,
// NUL-terminated; 0 gives "0", digits above 9 are 'a'..'z', a radix outside
// 2..36 gives "". buf must hold 33 bytes (11 for radix 10). Returns buf.
char* u32toa(uint32_t value, char* buf, int radix);

// Parses an unsigned number: an optional '+', then digits of radix (0 picks 16
// after "0x"/"0X", 8 after a leading '0', else 10); no white space is skipped.
// Overflow gives 0xFFFFFFFF with errno ERANGE; a radix outside 2..36 (and not 0)
// gives 0 with errno EINVAL. errno is untouched on success. *end (when end is
// not NULL) receives where the parse stopped.
uint32_t strtou32(const char* text, char** end, int radix);

// Parses a signed number as strtou32 does, with '-' also accepted as the sign.
// A value beyond the range gives INT32_MAX or INT32_MIN with errno ERANGE; a bad
// radix gives 0 with errno EINVAL. errno is untouched on success. *end (when end
// is not NULL) receives where the parse stopped.
int32_t strtoi32(const char* text, char** end, int radix);
