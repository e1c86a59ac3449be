// The parameters of a message text: "%1" to "%9", each optionally followed by
// a type suffix such as "!d!" or "!8x!", as the message formatter finds them
// in a format, and the kinds of argument each one reads.
#pragma once

#include <cstddef>
#include <cstdint>

// Parameter type codes, in the order the suffixes are searched.
constexpr uint32_t PARAM_STRING = 0;               // no suffix: string, converted when a converter applies
constexpr uint32_t PARAM_STRING_S = 1;             // "!s!": the same
constexpr uint32_t PARAM_INT32 = 2;                // "!d!": signed decimal
constexpr uint32_t PARAM_CHAR = 3;                 // "!c!": the low byte of an int, as one character
constexpr uint32_t PARAM_UINT32 = 4;               // "!u!": unsigned decimal
constexpr uint32_t PARAM_LONG32 = 5;               // "!ld!": signed decimal
constexpr uint32_t PARAM_ULONG32 = 6;              // "!lu!": unsigned decimal
constexpr uint32_t PARAM_INT64 = 7;                // "!lld!": signed decimal
constexpr uint32_t PARAM_UINT64 = 8;               // "!llu!": unsigned decimal
constexpr uint32_t PARAM_HEX2 = 9;                 // "!2x!": 2 hex digits of the low 8 bits
constexpr uint32_t PARAM_HEX4 = 10;                // "!4x!": 4 hex digits of the low 16 bits
constexpr uint32_t PARAM_HEX8 = 11;                // "!8x!": 8 hex digits
constexpr uint32_t PARAM_HEX16 = 12;               // "!16x!": 16 hex digits of a 64-bit value
constexpr uint32_t PARAM_STRING_UNCONVERTED = 13;  // "!at!": string, never converted
constexpr uint32_t PARAM_ABSENT = 14;              // the number does not occur in the format

// The highest parameter number a format can use.
constexpr unsigned MAX_MESSAGE_PARAMS = 9;

// One parameter of a scanned format and, once taken, its value.
struct a_param_info {
    size_t position;  // index of the specifier's '%' in the format
    uint32_t type;    // a PARAM_* code
    bool supplied;    // a value was taken for it
    union {
        const void* string;  // PARAM_STRING, PARAM_STRING_S, PARAM_STRING_UNCONVERTED
        int32_t int32;       // the 32-bit types and PARAM_CHAR
        int64_t int64;       // PARAM_INT64, PARAM_UINT64, PARAM_HEX16
    } value;
    size_t string_length;  // the string's length: bytes when converted, else characters
};

// The parameters of a format: count is the highest number found (0 to 9);
// entries[n - 1] describes parameter n.
struct a_param_table {
    uint32_t count;
    a_param_info entries[MAX_MESSAGE_PARAMS];
};

// What a caller passes for one parameter through variable arguments.
enum a_param_arg_class : uint8_t {
    PARAM_ARG_STRING,  // a string pointer
    PARAM_ARG_INT32,   // an int or a 32-bit integer
    PARAM_ARG_INT64,   // a 64-bit integer
};

// The suffix text of a type code ("" for PARAM_STRING), or NULL for
// PARAM_ABSENT and any code outside the table.
const char* GetParamPrefix(uint32_t type);

// The argument a parameter of this type reads from variable arguments. A
// number below the count that does not occur (PARAM_ABSENT) still reads one
// 32-bit slot.
a_param_arg_class param_arg_class(uint32_t type);
