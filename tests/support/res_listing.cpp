// The text listing of a resource file, read into a ResFixture.
#include <charconv>
#include <optional>
#include <vector>

#include "support/res_fixture.h"

namespace {

constexpr unsigned MAX_ID = 0xFFFF;
constexpr unsigned ID_BITS = 16;

// Accepts only plain decimal digits filling the whole text: from_chars rejects signs and spaces,
// trailing characters fail the end check, and a value over max, such as 65536 for max 65535, fails
// too.
std::optional<unsigned> parse_number(std::string_view text, unsigned max) {
    unsigned value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

// Hex digit value in either case, or -1, which the callers' >= 0 tests reject.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes a listed text stands for; nullopt for a bad escape.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // \xHH needs both digits present and valid: "a\x41b" gives "aAb", while a backslash at the
        // end, "\x4" or "\q" give nullopt.
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out.push_back('\\');
            i += 1;
        } else if (i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            i += 1;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex_value(text[i + 2]) >= 0 &&
                   hex_value(text[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3])));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Splits on single spaces only; runs of spaces add no empty words, and tabs stay inside words.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::optional<std::array<uint8_t, 4>> parse_widths(std::string_view line) {
    std::vector<std::string_view> words = split_words(line);
    // The first word is the keyword, then four widths, each from 0 to 16.
    if (words.size() != 5) return std::nullopt;
    std::array<uint8_t, 4> widths{};
    unsigned sum = 0;
    for (unsigned i = 0; i < 4; ++i) {
        std::optional<unsigned> width = parse_number(words[i + 1], ID_BITS);
        if (!width) return std::nullopt;
        widths[i] = static_cast<uint8_t>(*width);
        sum += *width;
    }
    if (sum != ID_BITS) return std::nullopt;
    return widths;
}

}  // namespace

// Texts are gathered first and *file is replaced only after the whole listing has parsed, so on
// failure *file is left as it was and only *error is set.
bool parse_res_listing(std::string_view listing, ResFixture* file, std::string* error) {
    std::array<uint8_t, 4> widths = {8, 8, 0, 0};
    std::vector<std::pair<uint16_t, std::string>> texts;
    unsigned line_number = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(line_number) + ": " + why;
        return false;
    };
    while (!listing.empty()) {
        size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        // A last line without a newline is still read, and a final newline adds no empty line.
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        // Counted before blank and comment lines are skipped, so messages give the line's real
        // position.
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with("widths")) {
            if (!texts.empty()) return fail("widths must come before the first text");
            std::optional<std::array<uint8_t, 4>> parsed = parse_widths(line);
            if (!parsed) return fail("widths takes four numbers from 0 to 16 that sum to 16");
            widths = *parsed;
            continue;
        }
        size_t space = line.find(' ');
        std::optional<unsigned> id = parse_number(line.substr(0, space), MAX_ID);
        if (!id) return fail("an id from 0 to 65535 is expected");
        // Everything after the first space is the text, further spaces included; an id with no
        // space gets an empty text.
        std::string_view raw = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        std::optional<std::string> text = unescape(raw);
        if (!text) return fail("a backslash starts \\\\, \\n or \\xHH");
        // Checked here because ResFixture::add would abort on it.
        if (text->size() > 0xFFFF) return fail("a text holds at most 65535 bytes");
        for (const auto& [listed_id, listed_text] : texts)
            if (listed_id == *id) return fail("id " + std::to_string(*id) + " is listed twice");
        // Reached only when no earlier line listed this id; a duplicate fails instead of replacing
        // the text as add would.
        texts.emplace_back(static_cast<uint16_t>(*id), std::move(*text));
    }
    *file = ResFixture(widths);
    for (const auto& [id, text] : texts)
        file->add(id, text);
    return true;
}
