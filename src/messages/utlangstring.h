// UTLangStringBase: message texts by message id, and the message formatter
// its operations are built on. A message text carries numbered parameters
// "%1" to "%9", each with an optional type suffix ("!d!", "!8x!", ...); the
// formatter replaces them with the caller's values in number order and writes
// the result into a bounded buffer, passing string values through a converter
// when one is given.
#pragma once

#include <cwchar>

#include "messages/message_params.h"
#include "platform/lwp_mutex.h"

class CharsetConverter;

class UTLangStringBase {
public:
    // ---- Message ids ----

    // The message id of a system error number (symbolic errno values); 5039
    // for any number without a message of its own, negative ones included.
    static unsigned long GetStrerrorStringID(int error_number);

    // ---- Message formatter ----
    //
    // Every formatter writes at most size - 1 characters and a terminator
    // (size 0: nothing is written, answer 0) and answers the number of
    // characters written before the terminator; a value that does not fit is
    // cut. A NULL string value places "???". String values of parameters
    // without suffix or with "!s!" go through `converter` (NULL: copied) while
    // `mutex` (may be NULL) is held; other values are copied. The output may
    // be the format's own buffer when no value is longer than its specifier.

    // Formats `format` with the values of the va_list that `args` points at
    // (a va_list*; it is copied, so the caller's list is not advanced). One
    // argument per parameter number from 1 to the highest used, in number
    // order; a number that does not occur below it reads one int.
    static unsigned VFormatMiscStr(char* out, unsigned size, const char* format, void* args,
                                   CharsetConverter* converter, lwp_mutex_t* mutex);

    // The wide twin: `size` is in bytes and the buffer holds size / sizeof(wchar_t)
    // characters. Unconverted strings are wchar_t strings; a converted string
    // is text in the converter's source character set, measured in that set's
    // code units, and only whole wide characters of its conversion are kept.
    static unsigned VFormatMiscStr(wchar_t* out, unsigned size, const wchar_t* format, void* args,
                                   CharsetConverter* converter, lwp_mutex_t* mutex);

    // VFormatMiscStr over its own variable arguments, without a converter.
    static unsigned FormatMiscStr(char* out, unsigned size, const char* format, ...);

    // Formats with string parameter n taken from strings[n - 1]; a NULL array
    // or element places "???". Only parameters without suffix or with "!s!"
    // get a value; any other parameter places nothing.
    static unsigned ArrayFormatMiscStr(char* out, unsigned size, const char* format, const char* const* strings,
                                       CharsetConverter* converter, lwp_mutex_t* mutex);

    // Formats with string parameter n taken from the n-th NUL-terminated
    // string of the block (block, block_length bytes; at most 10 strings are
    // read, a last string without NUL ends at the block's end). A number
    // beyond the strings present places "???"; other types place nothing.
    static unsigned SQLFormatMiscStr(char* out, unsigned size, const char* format, const char* block,
                                     unsigned block_length, CharsetConverter* converter, lwp_mutex_t* mutex);

    // Scans a format (NULL is empty) into `table`: every entry's type becomes
    // PARAM_ABSENT, then each specifier's position and type are stored and
    // the count becomes the highest number found.
    static void FindParameterSpecifiers(const char* format, a_param_table& table);
    static void FindParameterSpecifiers(const wchar_t* format, a_param_table& table);

    // 1 when formatting a message scanned into `table` reads from variable
    // arguments exactly the kinds `passed` lists, in order, and no more than
    // passed_count of them; else 0. Callers of a fixed signature check a
    // message this way before formatting it with their arguments.
    static unsigned ParametersMatchArguments(const a_param_table& table, const a_param_arg_class* passed,
                                             unsigned passed_count);
};
