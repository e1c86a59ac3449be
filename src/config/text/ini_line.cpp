// INI header and entry line rules.
#include "config/text/ini_line.h"

#include <cstring>

#include "platform/ascii.h"

namespace {

// Stops at the terminating NUL, because NUL is not a space character, so it never runs past the
// line.
char* skip_space(char* text) {
    while (is_ascii_space(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// The end of [start, end) once trailing space characters are passed over, never before start.
char* end_without_space(char* start, char* end) {
    while (end > start && is_ascii_space(static_cast<unsigned char>(end[-1])))
        --end;
    return end;
}

}  // namespace

// The end is trimmed first so the NUL lands after the last kept character: for "  a  " it
// overwrites the space after 'a' and the result points at 'a'. An all-space text returns its end
// and nothing is written.
char* trim_space(char* text) {
    char* const end = text + std::strlen(text);
    char* const kept_end = end_without_space(text, end);
    if (kept_end == text) return end;
    *kept_end = '\0';
    return skip_space(text);
}

char* section_name(char* line) {
    char* const open = skip_space(line);
    if (*open != '[') return nullptr;
    // Scanning back stops at open + 1, so a lone "[" is refused rather than closing itself, while
    // "[]" gives the name "".
    char* const kept_end = end_without_space(open + 1, open + std::strlen(open));
    if (kept_end == open + 1 || kept_end[-1] != ']') return nullptr;
    kept_end[-1] = '\0';
    return open + 1;
}

unsigned char find_value(char* line, char** key, char** value) {
    char* const equals = std::strchr(line, '=');
    if (equals == nullptr) return 0;
    *equals = '\0';
    *key = trim_space(line);
    *value = trim_space(equals + 1);
    return **key != '\0' ? 1 : 0;
}
