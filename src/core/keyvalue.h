// The key=value parser: option texts such as "Key=value;Key=value" are
// parsed against a table of accepted keys into an a_string_parms, one value
// per table row. A key is separated from its value by '=' or '#'; values may
// be quoted ('...' or "...", a doubled quote stands for one), and rows that
// allow it may hold ';' inside "(...)" or "{...}".
//
// Blanks are a space and the bytes 9 to 13; the trimming at the end of a key
// or value removes spaces and tabs only. Keys compare without regard to ASCII
// case. Bytes 0x80 and above are ordinary characters.
#pragma once

#include <cstdint>

#include "core/stringparms.h"

enum a_parse_ret : uint32_t {
    PARSE_OK = 0,              // success, also "nothing more to parse"
    PARSE_NO_MEMORY = 1,       // out of memory, or a record that was never prepared
    PARSE_NO_SEPARATOR = 2,    // a key without '=' or '#' after it
    PARSE_UNCLOSED_QUOTE = 3,  // a quoted value without its closing quote
    PARSE_UNKNOWN_KEY = 5,     // a key that no row accepts
    PARSE_UNBALANCED = 6,      // unbalanced brackets or quotes
    PARSE_BAD_VALUE = 7,       // text after a closing quote, or a value the normaliser rejected
    PARSE_BAD_HEADER = 11,     // a "name(...)" header whose name is followed by no bracket
};

// A value normaliser: given the parsed value (writable, NUL-terminated), it
// returns the text to store (any C string, a constant too), or NULL to reject.
using a_value_normalizer = const char* (*)(char* value);

// One accepted key. A table is an array of rows ended by a row whose name is
// NULL; a row's index in the table is the index of its value in a_string_parms.
struct a_key_value_map {
    const char* name;
    const char* short_name;              // accepted as well, or NULL
    const char* const* alternate_names;  // NULL-terminated list, or NULL
    a_value_normalizer normalize;        // NULL: values are stored as parsed
    uint8_t flags;                       // nonzero: ';' inside (...) or {...} belongs to the value
};

// Parses the whole text into parms against map. conn_keys switches on the
// special keys "StartLine" (switch lists may hold ';') and "ServerName" (cut to
// 250 characters); keep_first keeps the first value of a repeated key (else
// the last wins); allow_unknown skips unknown keys (their values delimited by
// the bracket rule) instead of failing. When order is not NULL it receives the row
// index of each value stored, then -1; the caller gives it room for one entry
// per pair in the text plus one. A row whose index is not below parms->count
// counts as unknown. A NULL text gives PARSE_OK with nothing touched; a parms
// never prepared (values NULL) gives PARSE_NO_MEMORY. On a result of 2 or above
// the error-text buffer holds the offending text, cut to 255 bytes and
// NUL-terminated. Values stored before a failure stay in parms.
a_parse_ret ParseKeyValueString(const char* text, a_string_parms* parms, const a_key_value_map* map, unsigned conn_keys,
                                unsigned keep_first, unsigned allow_unknown, long* order);

// Key step on a writable text: skips blanks and ';', then takes the key up to
// '=' or '#', writes a NUL over the separator, trims the key and moves *cursor
// past it. *key is set to NULL first and stays NULL at the end of the text
// (PARSE_OK). PARSE_NO_SEPARATOR when no separator follows (*cursor unchanged).
a_parse_ret ParseKeyValueNextKey(char** cursor, char** key);

// Value step on a writable text, at the cursor after a key: a quoted value, or
// a value up to ';' by the switch-list rule (start_line, takes precedence), the
// bracket rule (brackets) or the plain rule. The value is NUL-terminated in
// place and trimmed (a quoted one keeps its blanks); *cursor moves past the ';'
// or to the end of the text. *value is set to NULL first and is set only on
// PARSE_OK; otherwise 1, 3, 6 or 7.
a_parse_ret ParseKeyValueNextValue(char** cursor, char** value, unsigned brackets, unsigned start_line);

// Recognises "name(...)" or "name{...}" at the cursor in a writable text: on
// success *name is the NUL-terminated name and *cursor the content, whose
// closing bracket (the last non-blank of the text) is overwritten with NUL.
// A bare name sets *name (when not empty) and moves *cursor to the end; a
// key=value list leaves *name NULL and *cursor at its first key; each PARSE_OK.
// PARSE_UNBALANCED when the text does not end with the matching bracket,
// PARSE_BAD_HEADER when the name is followed by anything else.
a_parse_ret ParseKeyValueHeader(char** cursor, char** name);
