// The key=value parser: the key, value and header steps, which work in place
// on a writable text, and the whole-text parse over a working copy.
#include "core/keyvalue.h"

#include <cstddef>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/stricmp.h"
#include "core/utstack.h"
#include "core/utstr.h"
#include "platform/ascii.h"

namespace {

// A "ServerName" value is stored cut to this many bytes.
constexpr unsigned SERVER_NAME_MAX_LENGTH = 250;

// Marks on the switch-list stack: what is open.
constexpr unsigned long MARK_BRACE = 0;
constexpr unsigned long MARK_PARENTHESIS = 1;
constexpr unsigned long MARK_APOSTROPHE = 2;
constexpr unsigned long MARK_DOUBLE_QUOTE = 3;

bool is_blank(char c) { return is_ascii_space(static_cast<unsigned char>(c)); }

bool is_trimmed_blank(char c) { return c == ' ' || c == '\t'; }

bool is_quote(char c) { return c == '"' || c == '\''; }

char* skip_blanks(char* text) {
    while (is_blank(*text))
        ++text;
    return text;
}

// Trims trailing spaces and tabs of text in place; *end (when end is not
// NULL) receives the position after the last kept character. Returns text.
char* strip_end_blanks(char* text, char** end) {
    char* stop = text + std::strlen(text);
    while (stop > text && is_trimmed_blank(stop[-1]))
        --stop;
    *stop = '\0';
    if (end != nullptr) *end = stop;
    return text;
}

// 1 when key equals one of the row's alternate names, ignoring ASCII case.
unsigned find_alternate(const a_key_value_map* row, const char* key) {
    if (row->alternate_names == nullptr) return 0;
    for (const char* const* name = row->alternate_names; *name != nullptr; ++name) {
        if (stricmp(*name, key) == 0) return 1;
    }
    return 0;
}

// Finds the first row whose name, short name or an alternate name equals key
// (ASCII case ignored); stores its index and returns 1, else returns 0.
unsigned keyword_resolve(unsigned short* index, const char* key, const a_key_value_map* map) {
    if (map == nullptr) return 0;
    for (unsigned row = 0; row <= 0xFFFF && map[row].name != nullptr; ++row) {
        const a_key_value_map& entry = map[row];
        if (stricmp(entry.name, key) == 0 || (entry.short_name != nullptr && stricmp(entry.short_name, key) == 0) ||
            find_alternate(&entry, key)) {
            *index = static_cast<unsigned short>(row);
            return 1;
        }
    }
    return 0;
}

// Length of a switch that opens a switch list at text ("-x", "-xs", "-ec",
// any case), or 0 when text holds none. text[0] is '-'.
std::size_t switch_length(const char* text) {
    const unsigned char second = fold_ascii(static_cast<unsigned char>(text[1]));
    if (second == 'x') return fold_ascii(static_cast<unsigned char>(text[2])) == 's' ? 3 : 2;
    if (second == 'e' && fold_ascii(static_cast<unsigned char>(text[2])) == 'c') return 3;
    return 0;
}

// Finds the end of a command-line value: a ';' or the NUL outside any open
// quote or bracket of a switch list. *end receives text first, then the end
// found. PARSE_NO_MEMORY when the stack cannot grow, PARSE_UNBALANCED for an
// unmatched quote or bracket, or a space while a bracket is open.
a_parse_ret ParseStartLine(const char* text, char** end) {
    *end = const_cast<char*>(text);
    ut_stack marks(0);
    unsigned long top = 0;
    bool in_quote = false;
    bool in_switch = false;
    const char* p = text;
    while (*p != '\0') {
        const char c = *p;
        if (is_quote(c)) {
            const unsigned long mark = c == '"' ? MARK_DOUBLE_QUOTE : MARK_APOSTROPHE;
            if (!in_quote) {
                if (!marks.push(mark)) return PARSE_NO_MEMORY;
            } else if (!marks.pop(&top) || top != mark) {
                return PARSE_UNBALANCED;
            }
            in_quote = !in_quote;
        } else if (c == '-' && switch_length(p) != 0) {
            p = skip_blanks(const_cast<char*>(p + switch_length(p)));
            in_switch = true;
            continue;
        } else if (c == ' ') {
            if (!in_quote) {
                if (marks.top(&top)) return PARSE_UNBALANCED;
                in_switch = false;
            }
        } else if (in_switch && (c == '(' || c == '{')) {
            if (!marks.push(c == '(' ? MARK_PARENTHESIS : MARK_BRACE)) return PARSE_NO_MEMORY;
        } else if (in_switch && (c == ')' || c == '}')) {
            if (!marks.pop(&top) || top != (c == ')' ? MARK_PARENTHESIS : MARK_BRACE)) return PARSE_UNBALANCED;
        } else if (c == ';' && !marks.top(&top)) {
            break;
        }
        ++p;
    }
    if (*p == '\0' && marks.top(&top)) return PARSE_UNBALANCED;
    *end = const_cast<char*>(p);
    return PARSE_OK;
}

// Finds the first ';' (or the NUL) outside "(...)" and "{...}"; only brackets
// of the kind that opened count for nesting. PARSE_UNBALANCED when the text
// ends inside a bracket.
a_parse_ret find_bracketed_end(char* text, char** end) {
    char* p = text;
    while (*p != '\0' && *p != ';') {
        if (*p == '(' || *p == '{') {
            const char open = *p;
            const char close = open == '(' ? ')' : '}';
            std::size_t depth = 1;
            for (++p; depth > 0; ++p) {
                if (*p == '\0') return PARSE_UNBALANCED;
                if (*p == open) ++depth;
                if (*p == close) --depth;
            }
        } else {
            ++p;
        }
    }
    *end = p;
    return PARSE_OK;
}

// Takes the quoted value whose opening quote is at open: a doubled quote
// becomes one, the value is NUL-terminated where its closing quote was, and
// only blanks may follow before ';' or the end.
a_parse_ret take_quoted_value(char** cursor, char** value, char* open) {
    const char quote = *open;
    char* read = open + 1;
    char* write = read;
    for (;;) {
        if (*read == '\0') return PARSE_UNCLOSED_QUOTE;
        if (*read == quote) {
            if (read[1] != quote) break;
            ++read;
        }
        *write++ = *read++;
    }
    char* after = skip_blanks(read + 1);
    if (*after != '\0' && *after != ';') return PARSE_BAD_VALUE;
    *write = '\0';
    *cursor = *after == ';' ? after + 1 : after;
    *value = open + 1;
    return PARSE_OK;
}

}  // namespace

a_parse_ret ParseKeyValueNextKey(char** cursor, char** key) {
    *key = nullptr;
    char* start = *cursor;
    while (is_blank(*start) || *start == ';')
        ++start;
    if (*start == '\0') {
        *cursor = start;
        return PARSE_OK;
    }
    char* separator = std::strpbrk(start, "=#");
    if (separator == nullptr) return PARSE_NO_SEPARATOR;
    *separator = '\0';
    *key = strip_end_blanks(start, nullptr);
    *cursor = separator + 1;
    return PARSE_OK;
}

a_parse_ret ParseKeyValueNextValue(char** cursor, char** value, unsigned brackets, unsigned start_line) {
    *value = nullptr;
    char* start = skip_blanks(*cursor);
    if (is_quote(*start)) return take_quoted_value(cursor, value, start);

    char* end = start;
    a_parse_ret ret = PARSE_OK;
    if (start_line) {
        ret = ParseStartLine(start, &end);
    } else if (brackets) {
        ret = find_bracketed_end(start, &end);
    } else {
        end = start + std::strcspn(start, ";");
    }
    if (ret != PARSE_OK) return ret;

    if (*end == ';') {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = end;
    }
    *value = strip_end_blanks(start, nullptr);
    return PARSE_OK;
}

a_parse_ret ParseKeyValueHeader(char** cursor, char** name) {
    *name = nullptr;
    char* start = skip_blanks(*cursor);
    char* name_end = start;
    while (*name_end != '\0' && !is_blank(*name_end) && std::strchr("({=#", *name_end) == nullptr)
        ++name_end;
    char* after = skip_blanks(name_end);

    if (*after == '=' || *after == '#') {
        *cursor = start;
        return PARSE_OK;
    }
    if (*after == '\0') {
        *name_end = '\0';
        if (name_end != start) *name = start;
        *cursor = after;
        return PARSE_OK;
    }
    if (*after == '(' || *after == '{') {
        const char close = *after == '(' ? ')' : '}';
        char* content = after + 1;
        char* text_end = nullptr;
        strip_end_blanks(after, &text_end);
        if (text_end[-1] != close) return PARSE_UNBALANCED;
        text_end[-1] = '\0';
        *name_end = '\0';
        *name = start;
        *cursor = content;
        return PARSE_OK;
    }
    return PARSE_BAD_HEADER;
}

namespace {

// One run of the whole-text parse: the record, the order list and the text
// a failure is reported with.
struct a_parse_run {
    a_string_parms* parms;
    long* order;
    unsigned recorded;
    const char* error_text;
};

// Stores a heap copy of value (cut for "ServerName") in the row's slot and
// records the row; an old value is wiped and freed once the copy exists.
a_parse_ret store_value(a_parse_run& run, unsigned short row, const char* value, bool server_name) {
    char* copy = server_name ? ut_strndup(value, SERVER_NAME_MAX_LENGTH) : ut_strdup(value);
    if (copy == nullptr) return PARSE_NO_MEMORY;
    char*& slot = run.parms->values[row];
    if (slot != nullptr) wipe_and_free(slot, std::strlen(slot));
    slot = copy;
    if (run.order != nullptr) run.order[run.recorded++] = row;
    return PARSE_OK;
}

// Parses the pairs of the working copy one by one until the text ends or a
// pair fails.
a_parse_ret parse_pairs(a_parse_run& run, char* text, const a_key_value_map* map, unsigned conn_keys,
                        unsigned keep_first, unsigned allow_unknown) {
    char* cursor = text;
    for (;;) {
        run.error_text = cursor;
        char* key = nullptr;
        a_parse_ret ret = ParseKeyValueNextKey(&cursor, &key);
        if (ret != PARSE_OK || key == nullptr) return ret;

        run.error_text = key;
        unsigned short row = 0;
        char* value = nullptr;
        if (!keyword_resolve(&row, key, map) || row >= run.parms->count) {
            if (!allow_unknown) return PARSE_UNKNOWN_KEY;
            ret = ParseKeyValueNextValue(&cursor, &value, 1, 0);
            if (ret != PARSE_OK) return ret;
            continue;
        }

        const a_key_value_map& entry = map[row];
        const bool start_line = conn_keys && stricmp(entry.name, "StartLine") == 0;
        ret = ParseKeyValueNextValue(&cursor, &value, entry.flags != 0, start_line);
        if (ret != PARSE_OK) return ret;

        run.error_text = value;
        const char* stored = entry.normalize != nullptr ? entry.normalize(value) : value;
        if (stored == nullptr) return PARSE_BAD_VALUE;
        if (*stored == '\0') continue;
        if (keep_first && run.parms->values[row] != nullptr) continue;

        const bool server_name = conn_keys && stricmp(entry.name, "ServerName") == 0;
        ret = store_value(run, row, stored, server_name);
        if (ret != PARSE_OK) return ret;
    }
}

}  // namespace

a_parse_ret ParseKeyValueString(const char* text, a_string_parms* parms, const a_key_value_map* map, unsigned conn_keys,
                                unsigned keep_first, unsigned allow_unknown, long* order) {
    if (text == nullptr) return PARSE_OK;
    if (parms == nullptr || parms->values == nullptr) return PARSE_NO_MEMORY;
    const std::size_t copy_length = std::strlen(text);
    char* copy = ut_strdup(text);
    if (copy == nullptr) return PARSE_NO_MEMORY;
    strip_end_blanks(copy, nullptr);

    a_parse_run run{parms, order, 0, copy};
    const a_parse_ret ret = parse_pairs(run, copy, map, conn_keys, keep_first, allow_unknown);

    if (order != nullptr) order[run.recorded] = -1;
    if (ret >= PARSE_NO_SEPARATOR) ut_strcpy(parms->values[parms->count], KEY_VALUE_ERROR_TEXT_SIZE, run.error_text);
    wipe_and_free(copy, copy_length);
    return ret;
}
