// Message strings: fetching a text from the held files and formatting it with
// the caller's values.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "core/buffer_sizes.h"
#include "messages/utlangstring.h"

namespace {

// The output of a missing message: "" and, when asked and there is room, a
// second NUL (so a UTF-16 output holds a whole 0 unit).
void write_missing(char* out, unsigned size, bool second_nul) {
    if (size >= 1) out[0] = '\0';
    if (second_nul && size >= 2) out[1] = '\0';
}

// Asks file for the UTF-16 text of id through an aligned area and copies its
// units, with a 0 unit when it fits, into (buffer, size). Returns the bytes of
// the text copied.
unsigned ask_utf16(UTResFile* file, unsigned long id, char* buffer, unsigned size) {
    unsigned short units[MESSAGE_FETCH_SCRATCH_SIZE / sizeof(unsigned short)];
    const unsigned room = std::min<unsigned>(size, sizeof units) / sizeof units[0];
    if (room == 0) return 0;
    const unsigned answered = file->GetStringUTF16(id, units, room * sizeof units[0]);
    if (answered == 0) return 0;
    const unsigned kept = std::min(answered, room - 1);
    units[kept] = 0;
    std::memcpy(buffer, units, (kept + 1) * sizeof units[0]);
    return kept * sizeof units[0];
}

}  // namespace

unsigned UTLangStringBase::ask_files(unsigned long id, char* buffer, unsigned size) {
    const bool utf16 = strings_charset != nullptr && strings_charset->id == CHARSET_ID_UTF16_NATIVE;
    for (int i = 0; i < file_count; ++i) {
        const unsigned answer = utf16 ? ask_utf16(files[i], id, buffer, size) : files[i]->GetString(id, buffer, size);
        if (answer != 0) return answer;
    }
    return 0;
}

unsigned UTLangStringBase::fetch(unsigned long id, char* buffer, unsigned size) {
    if (string_converter.get()->is_identity()) return ask_files(id, buffer, size);
    char scratch[MESSAGE_FETCH_SCRATCH_SIZE];
    const unsigned fetched = ask_files(id, scratch, sizeof scratch);
    // The room and the terminator are whole characters of the output character
    // set, so a UTF-16 output is never cut inside a unit.
    unsigned written = 0;
    LwpMutexLock lock(&mutex);
    string_converter.ConvertNullTerm(reinterpret_cast<unsigned char*>(buffer), size, &written,
                                     reinterpret_cast<const unsigned char*>(scratch), fetched);
    return written;
}

unsigned UTLangStringBase::do_get_string(unsigned long id, char* buffer, unsigned size) {
    return ask_files(id, buffer, size);
}

unsigned UTLangStringBase::GetString(unsigned long id, char* buffer, unsigned size) {
    if (size == 0) return 0;
    return fetch(id, buffer, size);
}

CharsetConverter* UTLangStringBase::formatter_converter() {
    return argument_charset != nullptr ? &argument_converter : nullptr;
}

unsigned UTLangStringBase::FormatMiscLangStr(unsigned long id, char* out, unsigned size, ...) {
    va_list args;
    va_start(args, size);
    const unsigned length = VFormatMiscLangStr(id, out, size, &args);
    va_end(args);
    return length;
}

unsigned UTLangStringBase::VFormatMiscLangStr(unsigned long id, char* out, unsigned size, void* args) {
    a_message_scratch message;
    if (fetch_message(id, message) == 0) {
        write_missing(out, size, true);
        return 0;
    }
    return format_message(message, out, size, args);
}

unsigned UTLangStringBase::ArrayFormatMiscLangStr(unsigned long id, char* out, unsigned size,
                                                  const char* const* strings) {
    char message[MESSAGE_LIST_FORMAT_SCRATCH_SIZE];
    if (fetch(id, message, sizeof message) == 0) {
        write_missing(out, size, false);
        return 0;
    }
    return ArrayFormatMiscStr(out, size, message, strings, formatter_converter(), &mutex);
}

unsigned UTLangStringBase::SQLFormatMiscLangStr(unsigned long id, char* out, unsigned size, const char* block,
                                                unsigned block_length) {
    char message[MESSAGE_LIST_FORMAT_SCRATCH_SIZE];
    if (fetch(id, message, sizeof message) == 0) {
        write_missing(out, size, false);
        return 0;
    }
    return SQLFormatMiscStr(out, size, message, block, block_length, formatter_converter(), &mutex);
}

UTLangStringBase::a_fixed_format_result UTLangStringBase::format_fixed(unsigned long id, char* out, unsigned size,
                                                                       unsigned* length,
                                                                       const a_param_arg_class* passed,
                                                                       unsigned passed_count, ...) {
    *length = 0;
    a_message_scratch message;
    if (fetch_message(id, message) == 0) {
        write_missing(out, size, true);
        return FIXED_MISSING;
    }
    a_param_table table;
    scan_message(message, table);
    if (!ParametersMatchArguments(table, passed, passed_count)) return FIXED_MISMATCH;
    va_list args;
    va_start(args, passed_count);
    *length = format_message(message, out, size, &args);
    va_end(args);
    return FIXED_FORMATTED;
}
