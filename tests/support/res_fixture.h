// Writes message resource files (".res", magic "RESO") for tests and for the
// tools/res_writer command: a header, the index tables of the widths given and
// the text records, laid out little-endian as the reader expects. Layout: the
// root table right after the 20-byte header, the lower tables in the order the
// ids first need them (ids ascending), then the records in id order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class ResFixture {
public:
    // A file with the index widths w0..w3 (the levels are the widths before
    // the first 0). Widths that do not sum to 16 stop the program.
    explicit ResFixture(std::array<uint8_t, 4> widths = {8, 8, 0, 0});

    // Gives id the text (bytes, no NUL); a later text for the same id replaces it.
    // A text over 65535 bytes stops the program.
    void add(uint16_t id, std::string_view text);

    // The file's bytes.
    std::string bytes() const;

private:
    std::array<uint8_t, 4> widths_;
    std::map<uint16_t, std::string> texts_;
};

// Reads a text listing of a resource file into *file:
//   # a comment            (a line starting with '#'; blank lines are skipped)
//   widths 8 8 0 0         (optional, before the first text; 8 8 0 0 when absent)
//   5000 170               (an id from 0 to 65535, one space, then its text)
// In a text, "\\" is a backslash, "\n" a newline and "\xHH" the byte HH.
// Returns true, or false with a message naming the line in *error.
bool parse_res_listing(std::string_view listing, ResFixture* file, std::string* error);
