// The character-set rows as the ICU table generator needs them, read from the
// checked-in table data (src/locale/data/charsets.tsv).
#pragma once

#include <string>
#include <vector>

struct CharsetRow {
    std::string label;     // the kind-1 primary label: the row's key in the generated data
    std::string icu_name;  // the kind-0x80 primary label: the ICU converter name
    int max_bytes = 0;     // maximum bytes per character
    std::vector<unsigned char> substitution;
    bool has_map = false;    // the row has an upper-128 map
    bool has_order = false;  // the row has a packed collation order
};

// Reads the rows of charsets.tsv in table order. On a file that cannot be read
// or a line without the expected columns, stores a message in `error` and
// returns an empty list.
std::vector<CharsetRow> read_charset_rows(const std::string& path, std::string& error);
