// UTLangStringBase: message texts by message id, and the message formatter
// its operations are built on. A message text carries numbered parameters
// "%1" to "%9", each with an optional type suffix ("!d!", "!8x!", ...); the
// formatter replaces them with the caller's values in number order and writes
// the result into a bounded buffer, passing string values through a converter
// when one is given.
#pragma once

#include <cstdint>
#include <cwchar>

#include "convert/conv_ret.h"
#include "core/buffer_sizes.h"
#include "convert/csconv_holder.h"
#include "messages/langstring_types.h"
#include "messages/message_params.h"
#include "messages/utresfile.h"
#include "platform/lwp_mutex.h"

class UTLocale;

// The most resource files a message-string object holds.
inline constexpr int MAX_HELD_RES_FILES = 4;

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
    // without suffix or with "!s!" go through `converter` (NULL or identity:
    // copied) while `mutex` (may be NULL) is held; the converter fills what
    // room is left byte by byte. Other values are copied. Without a converter
    // the output may be the format's own buffer when no value is longer than
    // its specifier and none lies inside that buffer.

    // Formats `format` with the values of the va_list that `args` points at
    // (a va_list* naming a va_list object, not a va_list parameter; NULL:
    // no values). It is copied, so the caller's list is not advanced. One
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

    // The UTF-16 twin, for messages in a UTF-16 character set: as the wide
    // twin with 2-byte code units (size in bytes, size / 2 units), so text
    // converted into UTF-16 is placed unit for unit.
    static unsigned VFormatMiscStr(char16_t* out, unsigned size, const char16_t* format, void* args,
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
    static void FindParameterSpecifiers(const char16_t* format, a_param_table& table);

    // 1 when formatting a message scanned into `table` reads from variable
    // arguments exactly the kinds `passed` lists, in order, and no more than
    // passed_count of them; else 0. Callers of a fixed signature check a
    // message this way before formatting it with their arguments.
    static unsigned ParametersMatchArguments(const a_param_table& table, const a_param_arg_class* passed,
                                             unsigned passed_count);

    // ---- Message strings ----
    //
    // Texts come from up to four resource files, asked in order; the first
    // file that has an id wins (an empty text counts as missing). Fetched
    // texts go through the string converter (strings character set to output
    // character set); string arguments through the argument converter (argument
    // character set to output character set). No operation sets the output or
    // argument character set, so both converters copy bytes unchanged.

    UTLocale* locale;
    CharsetConverter string_converter;
    CharsetConverter argument_converter;
    int file_count;                        // 0 to 4
    UTResFile* files[MAX_HELD_RES_FILES];  // held, not owned
    const CharsetInfo* strings_charset;    // character set texts are fetched in
    const CharsetInfo* output_charset;     // of the caller's buffers; NULL: none set
    const CharsetInfo* argument_charset;   // of string arguments; NULL: not converted
    const LanguageInfo* language;          // of the first open file
    lwp_mutex_t mutex;                     // held around every conversion

    // No files; both converters copy; every character set and the language NULL.
    explicit UTLangStringBase(UTLocale* locale);

    // Closes the argument converter, then the string converter.
    ~UTLangStringBase();

    UTLangStringBase(const UTLangStringBase&) = delete;
    UTLangStringBase& operator=(const UTLangStringBase&) = delete;

    // Adds file after the held ones and recomputes the converters. Returns 1,
    // or 0 (nothing changes) when three files are held already.
    unsigned AppendResFile(UTResFile* file);

    // Holds the first min(count, 4) files of the array (none for a count
    // below 1) and recomputes the converters.
    void SetResFiles(UTResFile** new_files, int count);

    // Recomputes the strings character set and the language from the first
    // open held file, and both converters.
    void reset();

    // The text of id from the held files, unconverted, into (buffer, size),
    // cut to size - 1 bytes and NUL-terminated. Returns its length; 0 with the
    // buffer untouched when no file has it.
    unsigned do_get_string(unsigned long id, char* buffer, unsigned size);

    // The text of id, converted to the output character set, into (buffer,
    // size), NUL-terminated when size is not 0. Returns its length; 0 when no
    // file has it (the buffer then holds "" when a conversion applies, else
    // is untouched) or size is 0.
    unsigned GetString(unsigned long id, char* buffer, unsigned size);

    // The message of id formatted with the caller's values (one per parameter
    // number, in number order) into (out, size). Returns the output's length;
    // a missing message gives "" (and a second NUL when size is at least 2)
    // and 0.
    unsigned FormatMiscLangStr(unsigned long id, char* out, unsigned size, ...);

    // The same with the values of the va_list that args points at (a va_list*).
    unsigned VFormatMiscLangStr(unsigned long id, char* out, unsigned size, void* args);

    // The message of id with string parameter n taken from strings[n - 1]
    // (ArrayFormatMiscStr). A missing message gives "" and 0.
    unsigned ArrayFormatMiscLangStr(unsigned long id, char* out, unsigned size, const char* const* strings);

    // The message of id with string parameter n taken from the n-th string of
    // the block (SQLFormatMiscStr). A missing message gives "" and 0.
    unsigned SQLFormatMiscLangStr(unsigned long id, char* out, unsigned size, const char* block, unsigned block_length);

    // The message of a system error number formatted with the number. A
    // message that reads anything but that one int gives the number's decimal
    // text instead; a missing message gives "". Returns out.
    char* Strerror(int error_number, char* out, unsigned size);

    // The message of an error record into (out, size). Kind 0, and kind 1 for
    // a code without a message of its own: as Strerror of the value (the
    // caller's values are not used). Kind 1 with a message: that message with
    // the caller's values. Any other kind: "". Returns the output's length.
    unsigned FormatErrorMessage(const UTErrorCode& error, char* out, unsigned size, ...);

    // The same with the values of the va_list that args points at (a va_list*).
    unsigned VFormatErrorMessage(const UTErrorCode& error, char* out, unsigned size, void* args);

    // The message of a conversion result (13990 output full, 13993 illegal
    // character, 13994 fatal, 14000 unknown collation, 14001 any other code)
    // formatted with the code, checked as Strerror's. Returns the output's length.
    unsigned GetZORConvRetString(ZOR_CONV_RET code, char* out, unsigned size);

    // The built-in English text of a resource-file failure, naming the file of
    // the language (label, else the user's language; English when unknown)
    // and, for another language, the English file. "" for LS_INIT_SUCCESS and
    // for any value that is not an ls_init_return. Returns out.
    static char* GetInitErrorStr(ls_init_return code, char* out, unsigned size, const char* language_label,
                                 unsigned variant);

    // The path of the first held file that is open, has a language and is
    // found again by the search for that language (variant 0), in (out, size).
    // Returns 1, or 0 with out "" (size 0: 0, nothing written).
    unsigned GetResourcePath(char* out, unsigned size);

private:
    // Formats a database-initialisation error's message with two strings,
    // checked as the other fixed-signature calls (messages/mapierr_string.h).
    friend char* MapADBInitErrorToString(UTLangStringBase& strings, int32_t code, char* out, unsigned size,
                                         const char* first, const char* second);

    // How a fixed-signature message call ended.
    enum a_fixed_format_result { FIXED_FORMATTED, FIXED_MISSING, FIXED_MISMATCH };

    // A message fetched for formatting with variable arguments; aligned so
    // that a UTF-16 text can be read as such.
    struct a_message_scratch {
        alignas(char16_t) char text[MESSAGE_FORMAT_SCRATCH_SIZE];
    };

    // Asks the held files for id into (buffer, size) as the strings character
    // set requires. Returns the bytes fetched; 0 when no file has it.
    unsigned ask_files(unsigned long id, char* buffer, unsigned size);

    // Fetches id into (buffer, size) through the string converter.
    unsigned fetch(unsigned long id, char* buffer, unsigned size);

    // True when the output character set has characters of more than one byte
    // (UTF-16): messages are then UTF-16 text and formatted as such.
    bool formats_utf16() const;

    // Fetches id into message, terminated for its form. Returns its length in bytes.
    unsigned fetch_message(unsigned long id, a_message_scratch& message);

    // Scans a fetched message's parameters.
    void scan_message(const a_message_scratch& message, a_param_table& table) const;

    // Formats a fetched message into (out, size) with the values of the
    // va_list args points at.
    unsigned format_message(const a_message_scratch& message, char* out, unsigned size, void* args);

    // Writes the decimal text of value into (out, size) in the output's form.
    // Returns its length in characters.
    unsigned write_number(int value, char* out, unsigned size) const;

    // Fetches id and, when the message reads exactly the kinds passed lists,
    // formats it with the values that follow passed_count, storing the
    // output's length in *length. A missing message gives "" (and a second
    // NUL); a mismatch writes nothing. *length is 0 unless formatted.
    a_fixed_format_result format_fixed(unsigned long id, char* out, unsigned size, unsigned* length,
                                       const a_param_arg_class* passed, unsigned passed_count, ...);

    // Strerror's steps, answering the output's length.
    unsigned format_system_error(int error_number, char* out, unsigned size);

    // The converter the formatter passes string values through; NULL when no
    // argument character set is set.
    CharsetConverter* formatter_converter();
};
