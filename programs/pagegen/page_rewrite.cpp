#include "page_rewrite.h"

#include <cstring>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "page_file.h"
#include "string_from_file.h"

namespace {

// "parm=" and its value, and the texts built from them, hold at most 79 characters.
constexpr unsigned PARAMETER_TEXT_SIZE = 80;

// The old values the page utilities replace: at most 9 and 29 characters.
constexpr unsigned PARAMETER_VALUE_SIZE = 10;
constexpr unsigned BUILD_NUMBER_SIZE = 30;

using WorkArea = char[PAGE_REWRITE_AREA_SIZE];

// Builds the replacement of the first n bytes of text into area, NUL-terminated;
// an empty search text matches nothing.
// Returns the result's length, or -1 when it does not fit the area.
long replace_into(const char* text, unsigned n, const char* search, const char* replacement, WorkArea& area) {
    size_t search_length = std::strlen(search);
    size_t replacement_length = replacement != nullptr ? std::strlen(replacement) : 0;
    size_t longer = search_length > replacement_length ? search_length : replacement_length;
    size_t out = 0;
    size_t i = 0;
    while (i < n) {
        if (search_length > 0 && i + longer <= n &&
            strnicmp(text + i, search, static_cast<unsigned>(search_length)) == 0) {
            if (out + replacement_length >= sizeof area) return -1;
            if (replacement_length > 0) std::memcpy(area + out, replacement, replacement_length);
            out += replacement_length;
            i += search_length;
            if (i >= n) break;
        }
        if (out + 1 >= sizeof area) return -1;
        area[out++] = text[i++];
    }
    area[out] = '\0';
    return static_cast<long>(out);
}

// Reads the whole page at path into text, NUL-terminated. Returns its length;
// 0 when it cannot be read, is empty, holds a NUL or does not fit the work area.
unsigned read_whole_page(const char* path, char (&text)[PAGE_REWRITE_AREA_SIZE + 1]) {
    const unsigned count = read_file_prefix(path, text, PAGE_REWRITE_AREA_SIZE);
    if (count == 0 || count >= PAGE_REWRITE_AREA_SIZE) return 0;
    return std::memchr(text, '\0', count) == nullptr ? count : 0;
}

// Rewrites the page at path with every occurrence of search replaced.
// Returns 1; 0 with the page unchanged when it cannot be held whole or the
// result is empty or does not fit, and 0 when the rewrite fails.
unsigned rewrite_page(const char* path, const char* search, const char* replacement) {
    char text[PAGE_REWRITE_AREA_SIZE + 1];
    unsigned length = read_whole_page(path, text);
    if (length == 0) return 0;
    WorkArea area;
    long replaced = replace_into(text, length, search, replacement, area);
    if (replaced <= 0) return 0;
    // Written beside and renamed over the page once whole, so that a failed
    // rewrite leaves the old page.
    PageFile page;
    FILE* stream = page.open(path, PAGE_MODE_KEPT);
    if (stream == nullptr) return 0;
    if (_posix_fputs(area, stream) < 0) {
        page.discard();
        return 0;
    }
    return page.commit();
}

// Copies page into (path, PATH_BUFFER_SIZE) when it is readable and fits.
bool readable_page_path(const char* page, char (&path)[PATH_BUFFER_SIZE]) {
    return FileExists(page) && ut_strcpy(path, sizeof path, page);
}

}  // namespace

unsigned replaceText(char* text, int size, const char* search, const char* replacement) {
    if (search == nullptr || search[0] == '\0' || size <= 0) return 1;
    unsigned n =
        static_cast<unsigned>(size) < PAGE_REWRITE_AREA_SIZE ? static_cast<unsigned>(size) : PAGE_REWRITE_AREA_SIZE;
    WorkArea area;
    long length = replace_into(text, n, search, replacement, area);
    if (length < 0 || std::strlen(area) >= static_cast<size_t>(size)) return 0;
    ut_strcpy(text, static_cast<unsigned>(size), area);
    return 1;
}

unsigned replaceURLParmValueInHTMLFile(const char* page, const char* parm, const char* value) {
    char path[PATH_BUFFER_SIZE];
    if (!readable_page_path(page, path)) return 0;
    char key[PARAMETER_TEXT_SIZE];
    if (!ut_strcpy(key, sizeof key, parm) || !ut_strcat(key, sizeof key, "=")) return 0;
    char old_value[PARAMETER_VALUE_SIZE];
    if (find_string_in_file(path, old_value, sizeof old_value, key, "&\"") != FileString::COPIED) return 0;
    char search[PARAMETER_TEXT_SIZE];
    char replacement[PARAMETER_TEXT_SIZE];
    if (!ut_strcpy(search, sizeof search, key) || !ut_strcat(search, sizeof search, old_value)) return 0;
    if (!ut_strcpy(replacement, sizeof replacement, key) || !ut_strcat(replacement, sizeof replacement, value)) {
        return 0;
    }
    return rewrite_page(path, search, replacement);
}

unsigned replaceBuildNumberInHTMLFile(const char* page, const char* text) {
    char path[PATH_BUFFER_SIZE];
    if (!readable_page_path(page, path)) return 0;
    char old_number[BUILD_NUMBER_SIZE];
    if (find_string_in_file(path, old_number, sizeof old_number, "\"> ", "</A>") != FileString::COPIED) return 0;
    return rewrite_page(path, old_number, text);
}
