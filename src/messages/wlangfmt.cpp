// The message formatter: one algorithm over char, wchar_t and UTF-16 text. A format
// is scanned once into a parameter table, the values are taken in number
// order, and the format is walked again to write the output.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "convert/csconv_holder.h"
#include "core/native32.h"
#include "core/native64.h"
#include "messages/utlangstring.h"

namespace {

// What a NULL string value, or a missing block string, places.
constexpr char MISSING_STRING_TEXT[] = "???";

// The most strings SQLFormatMiscStr takes from its block.
constexpr unsigned MAX_BLOCK_STRINGS = 10;

// Room for the text of any number value (20 digits and a sign) and a NUL.
constexpr size_t NUMBER_TEXT_SIZE = 24;

constexpr char HEX_DIGIT[] = "0123456789abcdef";

// The converter string values pass through, when it changes them.
struct a_value_conversion {
    CharsetConverter* converter;  // NULL: strings are copied
    lwp_mutex_t* mutex;           // held around each conversion; may be NULL
    unsigned source_unit;         // bytes per code unit of the strings converted
};

a_value_conversion conversion_for(CharsetConverter* converter, lwp_mutex_t* mutex) {
    if (converter == nullptr || converter->get() == nullptr || converter->get()->is_identity() != 0) {
        return {nullptr, nullptr, 1};
    }
    const CharsetInfo* source = converter->get()->source;
    unsigned unit = (source != nullptr && source->min_bytes_per_char > 0) ? source->min_bytes_per_char : 1;
    return {converter, mutex, unit};
}

bool is_converted_type(uint32_t type) { return type == PARAM_STRING || type == PARAM_STRING_S; }

// The byte length of a string of `unit`-byte code units ending at its first
// all-zero unit.
size_t unit_string_byte_length(const void* text, unsigned unit) {
    const unsigned char* bytes = static_cast<const unsigned char*>(text);
    size_t length = 0;
    for (;;) {
        unsigned zero_bytes = 0;
        while (zero_bytes < unit && bytes[length + zero_bytes] == 0) {
            ++zero_bytes;
        }
        if (zero_bytes == unit) {
            return length;
        }
        length += unit;
    }
}

// Stores a string value in `entry`: NULL stays NULL (placed as "???"); the
// length counts bytes for a string that will be converted, else characters.
template <typename CharT>
void take_string(a_param_info& entry, const void* text, const a_value_conversion& conversion) {
    entry.supplied = true;
    entry.value.string = text;
    if (text == nullptr) {
        entry.string_length = 0;
    } else if (conversion.converter != nullptr && is_converted_type(entry.type)) {
        entry.string_length = unit_string_byte_length(text, conversion.source_unit);
    } else {
        entry.string_length = std::char_traits<CharT>::length(static_cast<const CharT*>(text));
    }
}

// Takes one argument per parameter number from 1 to the count, in number order.
template <typename CharT>
void take_va_list_values(a_param_table& table, va_list& args, const a_value_conversion& conversion) {
    for (unsigned number = 1; number <= table.count; ++number) {
        a_param_info& entry = table.entries[number - 1];
        switch (param_arg_class(entry.type)) {
            case PARAM_ARG_STRING:
                take_string<CharT>(entry, va_arg(args, const CharT*), conversion);
                break;
            case PARAM_ARG_INT64:
                entry.value.int64 = va_arg(args, int64_t);
                entry.supplied = true;
                break;
            case PARAM_ARG_INT32:
                entry.value.int32 = va_arg(args, int32_t);
                entry.supplied = entry.type != PARAM_ABSENT;
                break;
        }
    }
}

// Bounded output: room for capacity - 1 characters and the terminator.
template <typename CharT>
struct OutputWindow {
    CharT* cursor;
    CharT* last;  // where the terminator goes when the output is full

    bool full() const { return cursor == last; }
    void put(CharT c) {
        if (!full()) {
            *cursor++ = c;
        }
    }
    template <typename SourceT>
    void put_text(const SourceT* text, size_t length) {
        for (size_t i = 0; i < length && !full(); ++i) {
            put(static_cast<CharT>(text[i]));
        }
    }
};

// Converts a string into the rest of the output, the terminator's place
// included (the converter ends its output with a NUL there); keeps whole
// characters of the output only.
template <typename CharT>
void place_converted(OutputWindow<CharT>& window, const a_param_info& entry, const a_value_conversion& conversion) {
    size_t room = static_cast<size_t>(window.last - window.cursor + 1) * sizeof(CharT);
    size_t length = std::min<size_t>(entry.string_length, UINT32_MAX);
    unsigned written = 0;
    if (conversion.mutex != nullptr) {
        _lwp_mutex_lock(conversion.mutex);
    }
    conversion.converter->ConvertNullTerm(reinterpret_cast<unsigned char*>(window.cursor), static_cast<unsigned>(room),
                                          &written, static_cast<const unsigned char*>(entry.value.string),
                                          static_cast<unsigned>(length));
    if (conversion.mutex != nullptr) {
        _lwp_mutex_unlock(conversion.mutex);
    }
    window.cursor += written / sizeof(CharT);
}

// The lowest `digits` hexadecimal digits of value, most significant first.
void hex_text(uint64_t value, unsigned digits, char* text) {
    for (unsigned i = 0; i < digits; ++i) {
        text[i] = HEX_DIGIT[(value >> (4 * (digits - 1 - i))) & 0xF];
    }
    text[digits] = '\0';
}

// The text of a number value (any type but the strings and PARAM_CHAR).
void number_text(const a_param_info& entry, char* text) {
    switch (entry.type) {
        case PARAM_INT32:
        case PARAM_LONG32:
            i32toa(entry.value.int32, text, 10);
            break;
        case PARAM_UINT32:
        case PARAM_ULONG32:
            u32toa(static_cast<uint32_t>(entry.value.int32), text, 10);
            break;
        case PARAM_INT64:
            i64toa(entry.value.int64, text, 10);
            break;
        case PARAM_UINT64:
            u64toa(static_cast<uint64_t>(entry.value.int64), text, 10);
            break;
        case PARAM_HEX2:
            hex_text(static_cast<uint32_t>(entry.value.int32), 2, text);
            break;
        case PARAM_HEX4:
            hex_text(static_cast<uint32_t>(entry.value.int32), 4, text);
            break;
        case PARAM_HEX8:
            hex_text(static_cast<uint32_t>(entry.value.int32), 8, text);
            break;
        default:
            hex_text(static_cast<uint64_t>(entry.value.int64), 16, text);
            break;
    }
}

template <typename CharT>
void place_value(OutputWindow<CharT>& window, const a_param_info& entry, const a_value_conversion& conversion) {
    if (!entry.supplied) {
        return;
    }
    switch (param_arg_class(entry.type)) {
        case PARAM_ARG_STRING:
            if (entry.value.string == nullptr) {
                window.put_text(MISSING_STRING_TEXT, sizeof MISSING_STRING_TEXT - 1);
            } else if (conversion.converter != nullptr && is_converted_type(entry.type)) {
                place_converted(window, entry, conversion);
            } else {
                window.put_text(static_cast<const CharT*>(entry.value.string), entry.string_length);
            }
            return;
        default:
            if (entry.type == PARAM_CHAR) {
                unsigned char byte = static_cast<unsigned char>(entry.value.int32);
                if (byte != 0) {
                    window.put(static_cast<CharT>(byte));
                }
                return;
            }
            char text[NUMBER_TEXT_SIZE];
            number_text(entry, text);
            window.put_text(text, std::strlen(text));
            return;
    }
}

// The parameter whose specifier's '%' stands at `position`, or NULL.
const a_param_info* parameter_at(const a_param_table& table, size_t position) {
    for (const a_param_info& entry : table.entries) {
        if (entry.type != PARAM_ABSENT && entry.position == position) {
            return &entry;
        }
    }
    return nullptr;
}

// Walks the scanned format and writes the output. The format is read at or
// ahead of the output position, so the output may overlay the format.
template <typename CharT>
unsigned write_output(CharT* out, size_t capacity, const CharT* format, const a_param_table& table,
                      const a_value_conversion& conversion) {
    OutputWindow<CharT> window{out, out + capacity - 1};
    size_t at = 0;
    while (format != nullptr && format[at] != 0 && !window.full()) {
        CharT c = format[at];
        if (c != '%') {
            ++at;
            window.put(c);
            continue;
        }
        if (const a_param_info* entry = parameter_at(table, at)) {
            at += 2 + std::strlen(GetParamPrefix(entry->type));
            place_value(window, *entry, conversion);
            continue;
        }
        bool percent_pair = format[at + 1] == '%';
        at += percent_pair ? 2 : 1;
        window.put('%');
    }
    *window.cursor = 0;
    return static_cast<unsigned>(window.cursor - out);
}

template <typename CharT>
unsigned format_from_va_list(CharT* out, unsigned size, const CharT* format, void* args, CharsetConverter* converter,
                             lwp_mutex_t* mutex) {
    size_t capacity = size / sizeof(CharT);
    if (capacity == 0) {
        return 0;
    }
    a_param_table table;
    UTLangStringBase::FindParameterSpecifiers(format, table);
    a_value_conversion conversion = conversion_for(converter, mutex);
    if (args != nullptr) {
        va_list values;
        va_copy(values, *static_cast<va_list*>(args));
        take_va_list_values<CharT>(table, values, conversion);
        va_end(values);
    }
    return write_output(out, capacity, format, table, conversion);
}

// Gives string parameter n (types without suffix or "!s!") strings[n - 1],
// NULL for n above string_count. With `lengths`, string n is lengths[n - 1]
// bytes long; without, it ends at its terminator.
void take_listed_strings(a_param_table& table, const char* const* strings, const size_t* lengths, unsigned string_count,
                         const a_value_conversion& conversion) {
    for (unsigned number = 1; number <= table.count; ++number) {
        a_param_info& entry = table.entries[number - 1];
        if (!is_converted_type(entry.type)) {
            continue;
        }
        if (number > string_count) {
            take_string<char>(entry, nullptr, conversion);
        } else if (lengths == nullptr) {
            take_string<char>(entry, strings[number - 1], conversion);
        } else {
            entry.supplied = true;
            entry.value.string = strings[number - 1];
            entry.string_length = lengths[number - 1];
        }
    }
}

}  // namespace

unsigned UTLangStringBase::VFormatMiscStr(char* out, unsigned size, const char* format, void* args,
                                          CharsetConverter* converter, lwp_mutex_t* mutex) {
    return format_from_va_list(out, size, format, args, converter, mutex);
}

unsigned UTLangStringBase::VFormatMiscStr(wchar_t* out, unsigned size, const wchar_t* format, void* args,
                                          CharsetConverter* converter, lwp_mutex_t* mutex) {
    return format_from_va_list(out, size, format, args, converter, mutex);
}

unsigned UTLangStringBase::VFormatMiscStr(char16_t* out, unsigned size, const char16_t* format, void* args,
                                          CharsetConverter* converter, lwp_mutex_t* mutex) {
    return format_from_va_list(out, size, format, args, converter, mutex);
}

unsigned UTLangStringBase::FormatMiscStr(char* out, unsigned size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    unsigned length = VFormatMiscStr(out, size, format, &args, nullptr, nullptr);
    va_end(args);
    return length;
}

unsigned UTLangStringBase::ArrayFormatMiscStr(char* out, unsigned size, const char* format, const char* const* strings,
                                              CharsetConverter* converter, lwp_mutex_t* mutex) {
    if (size == 0) {
        return 0;
    }
    a_param_table table;
    FindParameterSpecifiers(format, table);
    a_value_conversion conversion = conversion_for(converter, mutex);
    take_listed_strings(table, strings, nullptr, strings == nullptr ? 0 : MAX_MESSAGE_PARAMS, conversion);
    return write_output(out, size, format, table, conversion);
}

unsigned UTLangStringBase::SQLFormatMiscStr(char* out, unsigned size, const char* format, const char* block,
                                            unsigned block_length, CharsetConverter* converter, lwp_mutex_t* mutex) {
    if (size == 0) {
        return 0;
    }
    a_param_table table;
    FindParameterSpecifiers(format, table);
    a_value_conversion conversion = conversion_for(converter, mutex);
    const char* strings[MAX_BLOCK_STRINGS];
    size_t lengths[MAX_BLOCK_STRINGS];
    unsigned string_count = 0;
    for (size_t offset = 0; block != nullptr && offset < block_length && string_count < MAX_BLOCK_STRINGS;) {
        strings[string_count] = block + offset;
        lengths[string_count] = strnlen(block + offset, block_length - offset);
        offset += lengths[string_count++] + 1;
    }
    take_listed_strings(table, strings, lengths, string_count, conversion);
    return write_output(out, size, format, table, conversion);
}
