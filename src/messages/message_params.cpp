/*
 * Scans a message format for the specifiers %1 to %9 and their optional type suffixes, recording
 * each one's position and type in a table. It then checks that table against the argument kinds a
 * caller passes. Suffixes are matched by walking paramTypeTable, which also maps type codes back
 * to suffix text, and param_arg_class folds each type into one of three argument kinds.
 */
#include "messages/message_params.h"

#include <string>

#include "messages/utlangstring.h"

namespace {

// A type code and its suffix text. PARAM_STRING's empty suffix is never matched, and the NULL
// suffix marks the last row.
struct a_param_type_row {
    uint32_t type;
    const char* suffix;
};

// The suffixes, searched in this order; the last row ends the table.
constexpr a_param_type_row paramTypeTable[] = {
    {PARAM_STRING, ""},      {PARAM_STRING_S, "!s!"},
    {PARAM_INT32, "!d!"},    {PARAM_CHAR, "!c!"},
    {PARAM_UINT32, "!u!"},   {PARAM_LONG32, "!ld!"},
    {PARAM_ULONG32, "!lu!"}, {PARAM_INT64, "!lld!"},
    {PARAM_UINT64, "!llu!"}, {PARAM_HEX2, "!2x!"},
    {PARAM_HEX4, "!4x!"},    {PARAM_HEX8, "!8x!"},
    {PARAM_HEX16, "!16x!"},  {PARAM_STRING_UNCONVERTED, "!at!"},
    {PARAM_ABSENT, nullptr},
};

// True when the text at `at` starts with `suffix`; the text may end (NUL)
// before the suffix does, which is a mismatch.
template <typename CharT>
bool starts_with_suffix(const CharT* at, const char* suffix) {
    // A NUL in the text differs from every suffix character, so a text shorter than the suffix
    // fails before anything past its end is read.
    for (; *suffix != '\0'; ++at, ++suffix) {
        if (*at != static_cast<CharT>(static_cast<unsigned char>(*suffix))) {
            return false;
        }
    }
    return true;
}

// The type of the suffix at `at` (the first row from "!s!" on that matches),
// PARAM_STRING when none does; *suffix_length receives the suffix's length.
template <typename CharT>
uint32_t GetParamType(const CharT* at, size_t* suffix_length) {
    for (const a_param_type_row& row : paramTypeTable) {
        // The empty suffix would match any text, so it is skipped, and the end row has no suffix
        // to compare.
        if (row.type == PARAM_STRING || row.suffix == nullptr) {
            continue;
        }
        // For "%1!8x!", at points to "!8x!": no earlier row matches, the PARAM_HEX8 row does, and
        // the suffix length is 4.
        if (starts_with_suffix(at, row.suffix)) {
            *suffix_length = std::char_traits<char>::length(row.suffix);
            return row.type;
        }
    }
    *suffix_length = 0;
    return PARAM_STRING;
}

template <typename CharT>
void scan_format(const CharT* format, a_param_table& table) {
    // Every entry starts absent, so a number below count that never occurs stays PARAM_ABSENT.
    table.count = 0;
    for (a_param_info& entry : table.entries) {
        entry = a_param_info{};
        entry.type = PARAM_ABSENT;
    }
    if (format == nullptr) {
        return;
    }
    size_t at = 0;
    while (format[at] != 0) {
        if (format[at] != '%') {
            ++at;
            continue;
        }
        CharT next = format[at + 1];
        if (next == '%') {
            at += 2;
            continue;
        }
        if (next < '1' || next > '9') {
            ++at;
            continue;
        }
        unsigned number = static_cast<unsigned>(next - '0');
        size_t suffix_length = 0;
        // When a number occurs twice, the later occurrence's position and type overwrite the
        // earlier ones.
        a_param_info& entry = table.entries[number - 1];
        entry.position = at;
        entry.type = GetParamType(format + at + 2, &suffix_length);
        // count is the highest number seen, not how many occur: "%3" alone gives 3.
        if (table.count < number) {
            table.count = number;
        }
        at += 2 + suffix_length;
    }
}

}  // namespace

// Returns the suffix of the first row with this type; the end row gives NULL for PARAM_ABSENT.
const char* GetParamPrefix(uint32_t type) {
    for (const a_param_type_row& row : paramTypeTable) {
        if (row.type == type) {
            return row.suffix;
        }
    }
    return nullptr;
}

a_param_arg_class param_arg_class(uint32_t type) {
    switch (type) {
        case PARAM_STRING:
        case PARAM_STRING_S:
        case PARAM_STRING_UNCONVERTED:
            return PARAM_ARG_STRING;
        case PARAM_INT64:
        case PARAM_UINT64:
        case PARAM_HEX16:
            return PARAM_ARG_INT64;
        default:
            return PARAM_ARG_INT32;
    }
}

void UTLangStringBase::FindParameterSpecifiers(const char* format, a_param_table& table) { scan_format(format, table); }

void UTLangStringBase::FindParameterSpecifiers(const wchar_t* format, a_param_table& table) {
    scan_format(format, table);
}

void UTLangStringBase::FindParameterSpecifiers(const char16_t* format, a_param_table& table) {
    scan_format(format, table);
}

unsigned UTLangStringBase::ParametersMatchArguments(const a_param_table& table, const a_param_arg_class* passed,
                                                    unsigned passed_count) {
    // More passed arguments than count are accepted; fewer fail.
    if (table.count > passed_count) {
        return 0;
    }
    for (unsigned number = 1; number <= table.count; ++number) {
        // An absent number below count reads one 32-bit slot, so its passed kind must be
        // PARAM_ARG_INT32.
        if (param_arg_class(table.entries[number - 1].type) != passed[number - 1]) {
            return 0;
        }
    }
    return 1;
}
