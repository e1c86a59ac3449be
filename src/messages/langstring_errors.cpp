// Message strings for errors: system error numbers, error records and
// conversion results. Each formats a message with values of a fixed kind, so
// a message that would read other values (resource texts come from files the
// environment can choose) is not formatted: the plain number stands instead.
#include <cstdarg>

#include "messages/mapierr.h"
#include "messages/utlangstring.h"

namespace {

constexpr a_param_arg_class ONE_INT[] = {PARAM_ARG_INT32};

// The message ids of conversion results.
constexpr unsigned long CONV_OVERRUN_MESSAGE_ID = 13990;
constexpr unsigned long CONV_ILLEGAL_MESSAGE_ID = 13993;
constexpr unsigned long CONV_FATAL_MESSAGE_ID = 13994;
constexpr unsigned long CONV_UNKNOWN_COLLATION_MESSAGE_ID = 14000;
constexpr unsigned long CONV_OTHER_MESSAGE_ID = 14001;

unsigned long conversion_message_id(ZOR_CONV_RET code) {
    switch (code) {
        case CONV_BUFFER_OVERRUN:
            return CONV_OVERRUN_MESSAGE_ID;
        case CONV_ILLEGAL_CHAR:
            return CONV_ILLEGAL_MESSAGE_ID;
        case CONV_FATAL:
            return CONV_FATAL_MESSAGE_ID;
        case CONV_UNKNOWN_COLLATION:
            return CONV_UNKNOWN_COLLATION_MESSAGE_ID;
        default:
            return CONV_OTHER_MESSAGE_ID;
    }
}

}  // namespace

unsigned UTLangStringBase::format_system_error(int error_number, char* out, unsigned size) {
    unsigned length = 0;
    if (format_fixed(GetStrerrorStringID(error_number), out, size, &length, ONE_INT, 1, error_number) == FIXED_MISMATCH)
        length = write_number(error_number, out, size);
    return length;
}

char* UTLangStringBase::Strerror(int error_number, char* out, unsigned size) {
    format_system_error(error_number, out, size);
    return out;
}

unsigned UTLangStringBase::FormatErrorMessage(const UTErrorCode& error, char* out, unsigned size, ...) {
    va_list args;
    va_start(args, size);
    const unsigned length = VFormatErrorMessage(error, out, size, &args);
    va_end(args);
    return length;
}

unsigned UTLangStringBase::VFormatErrorMessage(const UTErrorCode& error, char* out, unsigned size, void* args) {
    if (error.kind == ERROR_KIND_SYSTEM) return format_system_error(error.value, out, size);
    if (error.kind == ERROR_KIND_DB_INIT) {
        unsigned long message_id = 0;
        if (MapADBInitError(error.value, message_id)) return VFormatMiscLangStr(message_id, out, size, args);
        return format_system_error(error.value, out, size);
    }
    if (size >= 1) out[0] = '\0';
    return 0;
}

unsigned UTLangStringBase::GetZORConvRetString(ZOR_CONV_RET code, char* out, unsigned size) {
    unsigned length = 0;
    const int value = static_cast<int>(code);
    if (format_fixed(conversion_message_id(code), out, size, &length, ONE_INT, 1, value) == FIXED_MISMATCH)
        length = write_number(value, out, size);
    return length;
}
