/*
 * Reads charsets.tsv line by line, splitting each line on tabs and filling a CharsetRow from fixed
 * column positions. Blank lines and lines starting with '#' are skipped. The first line that does
 * not parse ends the read with an empty result and a message naming its line number, so callers
 * never get part of a list.
 */
#include "charset_rows.h"

#include <fstream>
#include <sstream>

namespace {

// Column positions in charsets.tsv.
constexpr std::size_t COLUMN_BYTES = 2;
constexpr std::size_t COLUMN_SUBSTITUTION = 3;
constexpr std::size_t COLUMN_MAP = 6;
constexpr std::size_t COLUMN_ORDER = 7;
constexpr std::size_t COLUMN_KIND_1 = 8;
constexpr std::size_t COLUMN_KIND_80 = 11;
constexpr std::size_t COLUMN_COUNT = 14;

// getline yields no cell after a trailing separator, so "a\tb\t" gives two cells; a row whose last
// column is empty therefore has too few cells.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(text);
    while (std::getline(in, cell, separator))
        cells.push_back(cell);
    return cells;
}

bool parse_row(const std::vector<std::string>& cells, CharsetRow& row) {
    if (cells.size() != COLUMN_COUNT) return false;
    row.label = cells[COLUMN_KIND_1];
    row.icu_name = cells[COLUMN_KIND_80];
    const std::string& bytes = cells[COLUMN_BYTES];
    const std::size_t dash = bytes.find('-');
    if (dash == std::string::npos) return false;
    // Only the number after the dash of the bytes range is kept, as the maximum bytes per
    // character.
    row.max_bytes = std::stoi(bytes.substr(dash + 1));
    for (const std::string& byte : split(cells[COLUMN_SUBSTITUTION], ' ')) {
        // Each space-separated byte is read as hex; stoul throws on text that is no number, and
        // the caller treats that as a row that does not parse.
        row.substitution.push_back(static_cast<unsigned char>(std::stoul(byte, nullptr, 16)));
    }
    row.has_map = cells[COLUMN_MAP] == "yes";
    row.has_order = cells[COLUMN_ORDER] == "yes";
    return !row.substitution.empty() && row.max_bytes >= 1 && row.max_bytes <= 4;
}

}  // namespace

std::vector<CharsetRow> read_charset_rows(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return {};
    }
    std::vector<CharsetRow> rows;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        CharsetRow row;
        bool parsed = false;
        try {
            parsed = parse_row(split(line, '\t'), row);
        } catch (const std::exception&) {
            parsed = false;
        }
        if (!parsed) {
            error = path + ":" + std::to_string(number) + ": not a character-set row";
            return {};
        }
        rows.push_back(row);
    }
    return rows;
}
