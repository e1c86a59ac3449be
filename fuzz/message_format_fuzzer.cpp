// The message formatter on arbitrary format texts. Each format is checked
// against four fixed argument sets (all strings, all 32-bit, all 64-bit, and
// string/32-bit/64-bit in turn) and formatted only with a set that passes
// every argument it reads, so no argument is ever read that was not passed;
// the array and block forms, which read no variable arguments, run on every
// format, and so does a narrow format through a Latin-1 to UTF-8 converter.
// Oracles: nothing is written past the size; the output is terminated and
// the answer is its length; the wide and UTF-16 twins give the narrow
// output's characters, each widened.
//
// Input: a size byte (the output's room in characters), then the format.
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "convert/csconv_holder.h"
#include "fuzz_support.h"
#include "messages/utlangstring.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "message_format";

const char* const STRING_VALUES[MAX_MESSAGE_PARAMS] = {"one", nullptr, "three", "",    "f\xE9ve",
                                                       "six", "%1",    "8",     "nine"};
const int32_t INT32_VALUES[MAX_MESSAGE_PARAMS] = {0, -1, INT32_MIN, 255, 'A', 0x1ff, 7, 0xE9, INT32_MAX};
const int64_t INT64_VALUES[MAX_MESSAGE_PARAMS] = {0, -1, INT64_MIN, 1, INT64_MAX, 0x123456789, -7, 255, 10};

// The kinds each fixed argument set passes for parameters 1 to 9.
using a_kind_list = std::array<a_param_arg_class, MAX_MESSAGE_PARAMS>;
constexpr a_param_arg_class S = PARAM_ARG_STRING;
constexpr a_param_arg_class I = PARAM_ARG_INT32;
constexpr a_param_arg_class L = PARAM_ARG_INT64;
constexpr a_kind_list ARGUMENT_SETS[] = {
    {S, S, S, S, S, S, S, S, S},
    {I, I, I, I, I, I, I, I, I},
    {L, L, L, L, L, L, L, L, L},
    {S, I, L, S, I, L, S, I, L},
};

UTLocale& fuzz_locale() {
    static UTLocale locale;
    return locale;
}

// The narrow string values as CharT strings, one character per byte.
template <typename CharT>
struct WidenedStrings {
    std::array<std::basic_string<CharT>, MAX_MESSAGE_PARAMS> texts;
    WidenedStrings() {
        for (unsigned i = 0; i < MAX_MESSAGE_PARAMS; ++i) {
            for (const char* c = STRING_VALUES[i]; c != nullptr && *c != '\0'; ++c) {
                texts[i] += static_cast<CharT>(static_cast<unsigned char>(*c));
            }
        }
    }
    const CharT* value(unsigned i) const { return STRING_VALUES[i] == nullptr ? nullptr : texts[i].c_str(); }
};

template <typename CharT>
const CharT* string_value(unsigned i) {
    if constexpr (std::is_same_v<CharT, char>) {
        return STRING_VALUES[i];
    } else {
        static const WidenedStrings<CharT> strings;
        return strings.value(i);
    }
}

template <typename CharT>
unsigned format_variadic(CharT* out, unsigned size, const CharT* format, CharsetConverter* converter, ...) {
    va_list args;
    va_start(args, converter);
    unsigned length = UTLangStringBase::VFormatMiscStr(out, size, format, &args, converter, nullptr);
    va_end(args);
    return length;
}

// The value of kind `kind` at position i, as the argument itself.
template <typename CharT, a_param_arg_class kind>
auto value_at(unsigned i) {
    if constexpr (kind == PARAM_ARG_STRING) {
        return string_value<CharT>(i);
    } else if constexpr (kind == PARAM_ARG_INT32) {
        return INT32_VALUES[i];
    } else {
        return INT64_VALUES[i];
    }
}

template <typename CharT, a_param_arg_class K1, a_param_arg_class K2, a_param_arg_class K3>
unsigned format_with_pattern(CharT* out, unsigned size, const CharT* format, CharsetConverter* converter) {
    return format_variadic(out, size, format, converter, value_at<CharT, K1>(0), value_at<CharT, K2>(1),
                           value_at<CharT, K3>(2), value_at<CharT, K1>(3), value_at<CharT, K2>(4),
                           value_at<CharT, K3>(5), value_at<CharT, K1>(6), value_at<CharT, K2>(7),
                           value_at<CharT, K3>(8));
}

template <typename CharT>
unsigned format_with_set(unsigned set, CharT* out, unsigned size, const CharT* format, CharsetConverter* converter) {
    switch (set) {
        case 0:
            return format_with_pattern<CharT, S, S, S>(out, size, format, converter);
        case 1:
            return format_with_pattern<CharT, I, I, I>(out, size, format, converter);
        case 2:
            return format_with_pattern<CharT, L, L, L>(out, size, format, converter);
        default:
            return format_with_pattern<CharT, S, I, L>(out, size, format, converter);
    }
}

// The output is terminated inside the size and the answer is its length.
template <typename CharT>
void check_output(const GuardedBuffer& buffer, const CharT* out, unsigned capacity, unsigned length, const char* what) {
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, std::string(what) + " wrote past its size");
    if (capacity == 0) {
        if (length != 0) fuzz_fail(TARGET_NAME, std::string(what) + " answered non-zero for size 0");
        return;
    }
    if (length >= capacity) fuzz_fail(TARGET_NAME, std::string(what) + " answered beyond its room");
    if (out[length] != 0) fuzz_fail(TARGET_NAME, std::string(what) + " left its output unterminated");
}

// Formats the widened format with the same set and compares with the narrow output.
template <typename CharT>
void check_twin(unsigned set, const std::string& format, unsigned capacity, const std::string& narrow_output,
                const char* what) {
    std::basic_string<CharT> wide_format;
    for (char c : format) {
        wide_format += static_cast<CharT>(static_cast<unsigned char>(c));
    }
    GuardedBuffer buffer(capacity * sizeof(CharT) + sizeof(CharT) - 1);
    CharT* out = reinterpret_cast<CharT*>(buffer.data());
    unsigned size = static_cast<unsigned>(buffer.size());
    unsigned length = format_with_set(set, out, size, wide_format.c_str(), nullptr);
    check_output(buffer, out, capacity, length, what);
    if (length != narrow_output.size()) fuzz_fail(TARGET_NAME, std::string(what) + " length differs from narrow");
    for (unsigned i = 0; i < length; ++i) {
        if (out[i] != static_cast<CharT>(static_cast<unsigned char>(narrow_output[i]))) {
            fuzz_fail(TARGET_NAME, std::string(what) + " text differs from narrow");
        }
    }
}

void check_argument_sets(const std::string& format, unsigned capacity) {
    a_param_table table;
    UTLangStringBase::FindParameterSpecifiers(format.c_str(), table);
    for (unsigned set = 0; set < std::size(ARGUMENT_SETS); ++set) {
        if (UTLangStringBase::ParametersMatchArguments(table, ARGUMENT_SETS[set].data(), MAX_MESSAGE_PARAMS) == 0) {
            continue;
        }
        GuardedBuffer buffer(capacity);
        unsigned length = format_with_set(set, buffer.data(), capacity, format.c_str(), nullptr);
        check_output(buffer, buffer.data(), capacity, length, "narrow format");
        if (capacity == 0) {
            continue;
        }
        if (std::strlen(buffer.data()) != length) fuzz_fail(TARGET_NAME, "narrow answer is not the text's length");
        const std::string narrow_output(buffer.data(), length);
        check_twin<wchar_t>(set, format, capacity, narrow_output, "wide format");
        check_twin<char16_t>(set, format, capacity, narrow_output, "UTF-16 format");
    }
}

void check_string_sources(const std::string& format, unsigned capacity) {
    static const char BLOCK[] = {'o', 'n', 'e', '\0', '\0', 't', 'w', 'o', '\0', 'c', 'u', 't'};
    GuardedBuffer array_buffer(capacity);
    unsigned length = UTLangStringBase::ArrayFormatMiscStr(array_buffer.data(), capacity, format.c_str(), STRING_VALUES,
                                                           nullptr, nullptr);
    check_output(array_buffer, array_buffer.data(), capacity, length, "array format");
    GuardedBuffer block_buffer(capacity);
    length = UTLangStringBase::SQLFormatMiscStr(block_buffer.data(), capacity, format.c_str(), BLOCK, sizeof BLOCK,
                                                nullptr, nullptr);
    check_output(block_buffer, block_buffer.data(), capacity, length, "block format");
}

void check_converted(const std::string& format, unsigned capacity) {
    static CharsetConverter latin1_to_utf8(&fuzz_locale(),
                                           UTLocale::GetCharsetInfoFromLabel("UTF-8", CS_LABEL_ALL_KINDS),
                                           UTLocale::GetCharsetInfoFromLabel("ISO-8859-1", CS_LABEL_ALL_KINDS));
    static lwp_mutex_t mutex;
    GuardedBuffer buffer(capacity);
    unsigned length = UTLangStringBase::ArrayFormatMiscStr(buffer.data(), capacity, format.c_str(), STRING_VALUES,
                                                           &latin1_to_utf8, &mutex);
    check_output(buffer, buffer.data(), capacity, length, "converted array format");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const unsigned capacity = input.byte();
    const std::vector<unsigned char> rest = input.rest();
    const std::string format(rest.begin(), rest.end());
    const std::string format_text(format.c_str());
    check_argument_sets(format_text, capacity);
    check_string_sources(format_text, capacity);
    check_converted(format_text, capacity);
    return 0;
}
