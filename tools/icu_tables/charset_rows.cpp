#include "charset_rows.h"

#include <fstream>
#include <sstream>

namespace {

// Column positions in charsets.tsv.
constexpr std::size_t column_bytes = 2;
constexpr std::size_t column_substitution = 3;
constexpr std::size_t column_map = 6;
constexpr std::size_t column_order = 7;
constexpr std::size_t column_kind_1 = 8;
constexpr std::size_t column_kind_80 = 11;
constexpr std::size_t column_count = 14;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(text);
    while (std::getline(in, cell, separator)) cells.push_back(cell);
    return cells;
}

bool parse_row(const std::vector<std::string>& cells, CharsetRow& row) {
    if (cells.size() != column_count) return false;
    row.label = cells[column_kind_1];
    row.icu_name = cells[column_kind_80];
    const std::string& bytes = cells[column_bytes];
    const std::size_t dash = bytes.find('-');
    if (dash == std::string::npos) return false;
    row.max_bytes = std::stoi(bytes.substr(dash + 1));
    for (const std::string& byte : split(cells[column_substitution], ' ')) {
        row.substitution.push_back(static_cast<unsigned char>(std::stoul(byte, nullptr, 16)));
    }
    row.has_map = cells[column_map] == "yes";
    row.has_order = cells[column_order] == "yes";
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
