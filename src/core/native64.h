// 64-bit integers to and from text in any radix from 2 to 36, without the C
// library's formatted I/O.
#pragma once

#include <cstdint>

// Writes the text of value in radix (2..36) into buf, NUL-terminated: '-' and
// the magnitude's digits for a negative value in radix 10, the value's bits as
// an unsigned number in every other radix. Digits above 9 are 'a'..'z'. A radix
// outside 2..36 gives "". buf must hold 65 bytes (21 for radix 10). Returns buf.
char* i64toa(int64_t value, char* buf, int radix);

// Writes the digits of value in radix (2..36) into buf, most significant first,
// NUL-terminated; 0 gives "0", digits above 9 are 'a'..'z', a radix outside
// 2..36 gives "". buf must hold 65 bytes (21 for radix 10). Returns buf.
char* u64toa(uint64_t value, char* buf, int radix);

// Parses an unsigned number: an optional '+', then digits of radix (0 picks 16
// after "0x"/"0X", 8 after a leading '0', else 10); no white space is skipped.
// Overflow gives UINT64_MAX with errno ERANGE; a radix outside 2..36 (and not 0)
// gives 0 with errno EINVAL. errno is untouched on success. *end (when end is
// not NULL) receives where the parse stopped.
uint64_t strtou64(const char* text, char** end, int radix);

// Parses a signed number as strtou64 does, with '-' also accepted as the sign.
// A value beyond the range gives INT64_MAX or INT64_MIN with errno ERANGE; a bad
// radix gives 0 with errno EINVAL. errno is untouched on success. *end (when end
// is not NULL) receives where the parse stopped.
int64_t strtoi64(const char* text, char** end, int radix);

namespace number_text_detail {

// The parse shared by the 32- and 64-bit readers (instantiated for uint32_t and
// uint64_t): optional sign ('-' only when minus_allowed; *negative tells which
// was seen), radix choice and digits. Returns the magnitude, or the type's
// all-ones value with errno ERANGE when it does not fit; 0 with errno EINVAL for
// a bad radix. Sets *end as strtou64 does.
template <typename Unsigned>
Unsigned parse_magnitude(const char* text, char** end, int radix, bool minus_allowed, bool* negative);

// parse_magnitude with '-' allowed, clamped to Signed (int32_t or int64_t):
// beyond the range gives its maximum or minimum with errno ERANGE.
template <typename Signed>
Signed parse_signed(const char* text, char** end, int radix);

}  // namespace number_text_detail
