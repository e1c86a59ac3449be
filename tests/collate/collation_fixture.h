// A small hand-made two-byte character set and its collation rows, so that
// tests can pin exact weights, classes and case maps: bytes 0x81-0x84 lead a
// two-byte character; 'a'-'z' and 'A'-'Z' are letters with ASCII case maps
// ('a' and 'A' share a case-insensitive weight); '0'-'9' digits; ' ' space;
// 0xF0 has weight 254 and 0xF1 weight 255 (two-byte key values); every other
// byte weighs its own value. Also the rows of the built-in tables tests use.
#pragma once

#include <string>

#include "collate/legacy_collation.h"
#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/packed_collation_order.h"

struct TestCollationRows {
    a_packed_collation_order order;
    a_charset_label labels[2];
    CharsetInfo double_byte;  // max 2 bytes per character
    CharsetInfo single_byte;  // the same tables, 1 byte per character
    CollationInfo double_byte_row;
    CollationInfo single_byte_row;

    TestCollationRows();
};

// The shared instance (built once).
const TestCollationRows& test_rows();

// A legacy collation over the test tables with case sensitivity 'n' or 'A'.
LegacyCollation make_test_collation(bool multibyte, a_case_sensitivity case_sensitivity);

// The legacy collation of a built-in row, by label, on the row's own order.
LegacyCollation make_table_collation(const char* label, a_case_sensitivity case_sensitivity);

// The bytes of a text (which may hold NULs), as the collation takes them.
inline const unsigned char* bytes_of(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

inline const unsigned char* u8(const char* text) { return reinterpret_cast<const unsigned char*>(text); }
