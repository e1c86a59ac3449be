// The conversion-table file "korva.cvf": byte-to-byte tables for the upper
// halves of pairs of single-byte character sets, keyed by the sets' labels.
// The file is outside input: every count, offset and length in it is checked
// against the bytes actually present.
#pragma once

#include "locale/charset_info.h"

// The file's name, as the resource-file search looks for it.
inline constexpr const char CVF_FILE_NAME[] = "korva.cvf";

// The text the file's header must contain.
inline constexpr const char CVF_VERSION_TEXT[] = "version=2;";

// A matrix entry at or above this value holds a table; its low 30 bits are
// then the table's offset in the file.
inline constexpr uint32_t CVF_TABLE_FLAG = 0x40000000u;
inline constexpr uint32_t CVF_TABLE_OFFSET_MASK = 0x3FFFFFFFu;

// Reads from the conversion-table file at path the 128-byte table that maps
// source's bytes 0x80 to 0xFF to target's bytes into out128. Returns 1, or 0
// when the file cannot be opened or read, its header lacks "version=2;", a
// label record is empty or cut, the label list lacks either row, or the pair's
// entry holds no table. out128 is written only on success.
unsigned cvf_read_upper128(const char* path, const CharsetInfo* target, const CharsetInfo* source,
                           unsigned char* out128);
