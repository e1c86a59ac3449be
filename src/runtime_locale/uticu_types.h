// The few types of ICU's C interface that the locale services pass to the ICU
// build, declared here with ICU's sizes and values so that nothing outside
// icu-build/ needs ICU's headers. Also the callback types of the build's own
// entry points.
#pragma once

#include <cstdint>

// ICU's status word: 0 success, negative warnings, positive failures.
using UErrorCode = int32_t;
inline constexpr UErrorCode U_USING_FALLBACK_WARNING = -128;
inline constexpr UErrorCode U_USING_DEFAULT_WARNING = -127;
inline constexpr UErrorCode U_ZERO_ERROR = 0;
inline constexpr UErrorCode U_ILLEGAL_ARGUMENT_ERROR = 1;
inline constexpr UErrorCode U_MISSING_RESOURCE_ERROR = 2;
inline constexpr UErrorCode U_INDEX_OUTOFBOUNDS_ERROR = 8;
inline constexpr UErrorCode U_INVALID_CHAR_FOUND = 10;
inline constexpr UErrorCode U_TRUNCATED_CHAR_FOUND = 11;
inline constexpr UErrorCode U_ILLEGAL_CHAR_FOUND = 12;
inline constexpr UErrorCode U_BUFFER_OVERFLOW_ERROR = 15;

// One UTF-16 code unit, a code point, and ICU's one-byte boolean.
using UChar = uint16_t;
using UChar32 = int32_t;
using UBool = int8_t;

// ICU's enumerations, passed as their 32-bit values.
using UColAttribute = int32_t;
using UColAttributeValue = int32_t;
using UCollationStrength = int32_t;
using UCollationResult = int32_t;  // -1 less, 0 equal, 1 greater
using UProperty = int32_t;

// Why a converter calls its error callback.
enum UConverterCallbackReason : int32_t {
    UCNV_UNASSIGNED = 0,  // no mapping for the character
    UCNV_ILLEGAL = 1,     // malformed input
    UCNV_IRREGULAR = 2,   // a sequence that is not regular in the set
    UCNV_RESET = 3,
    UCNV_CLOSE = 4,
    UCNV_CLONE = 5,
};

// Objects only ICU looks inside.
struct UConverter;
struct UCollator;
struct UConverterToUnicodeArgs;
struct UConverterFromUnicodeArgs;

// ICU's character iterator: callers own it; the set-up entry points fill it.
struct UCharIterator {
    const void* context;
    int32_t length;
    int32_t start;
    int32_t index;
    int32_t limit;
    int32_t reserved_field;
    int32_t (*get_index)(UCharIterator* iterator, int32_t origin);
    int32_t (*move)(UCharIterator* iterator, int32_t delta, int32_t origin);
    UBool (*has_next)(UCharIterator* iterator);
    UBool (*has_previous)(UCharIterator* iterator);
    UChar32 (*current)(UCharIterator* iterator);
    UChar32 (*next)(UCharIterator* iterator);
    UChar32 (*previous)(UCharIterator* iterator);
    int32_t (*reserved_fn)(UCharIterator* iterator, int32_t something);
    uint32_t (*get_state)(const UCharIterator* iterator);
    void (*set_state)(UCharIterator* iterator, uint32_t state, UErrorCode* status);
};

// A converter's error callbacks: into Unicode (the offending bytes) and out of
// it (the offending code units and their code point).
using UConverterToUCallback = void (*)(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                                       int32_t length, UConverterCallbackReason reason, UErrorCode* status);
using UConverterFromUCallback = void (*)(const void* context, UConverterFromUnicodeArgs* args, const UChar* code_units,
                                         int32_t length, UChar32 code_point, UConverterCallbackReason reason,
                                         UErrorCode* status);

// Fragmented iterators ask for the byte at `index`: the callback returns the
// start of the text held so far and stores its usable length through len.
using ZORFragmentFill = const unsigned char* (*)(void* context, uint32_t index, uint32_t* len);

// Case mapping input: fills up to `size` bytes of native UTF-16 and returns the count; 0 ends the text.
using ZORCaseRead = uint32_t (*)(unsigned char* buffer, uint32_t size, void* context);

// Case mapping output: takes `count` bytes of native UTF-16 and returns how many it took.
using ZORCaseWrite = uint32_t (*)(const unsigned char* buffer, uint32_t count, void* context);

// The build's answer on its data: 2 or more means ICU is usable.
using an_icu_dataset = int32_t;
