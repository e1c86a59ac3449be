// ASCII-only character classes and case folding. Labels, keys and file names
// are compared with these, never with the C library's locale-dependent ones.
#pragma once

// 'A'..'Z' become 'a'..'z'; every other byte is returned unchanged.
constexpr unsigned char fold_ascii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// 'a'..'z' become 'A'..'Z'; every other byte is returned unchanged.
constexpr unsigned char upper_ascii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// True for the ASCII white space bytes: blank, tab, newline, vertical tab, form feed, carriage return.
constexpr bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True for '0'..'9'.
constexpr bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
