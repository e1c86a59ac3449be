/*
 * Turns a database-initialisation error into text: its own message formatted with two strings, or
 * else the code's system-error message.
 */
#include "messages/mapierr_string.h"

namespace {

constexpr a_param_arg_class TWO_STRINGS[] = {PARAM_ARG_STRING, PARAM_ARG_STRING};

}  // namespace

char* MapADBInitErrorToString(UTLangStringBase& strings, a_db_init_error code, char* out, unsigned size,
                              const char* first, const char* second) {
    unsigned long message_id = 0;
    if (!MapADBInitError(code, message_id)) return strings.Strerror(code, out, size);
    unsigned length = 0;
    // A message that would read any other kind of value is copied unformatted, so no argument is
    // read as the wrong kind.
    if (strings.format_fixed(message_id, out, size, &length, TWO_STRINGS, 2, first, second) ==
        UTLangStringBase::FIXED_MISMATCH)
        strings.GetString(message_id, out, size);
    return out;
}
