#include "messages/mapierr_string.h"

namespace {

constexpr a_param_arg_class TWO_STRINGS[] = {PARAM_ARG_STRING, PARAM_ARG_STRING};
constexpr unsigned MESSAGE_SIZE = 512;

}  // namespace

char* MapADBInitErrorToString(UTLangStringBase& strings, a_db_init_error code, char* out, unsigned size,
                              const char* first, const char* second) {
    unsigned long message_id = 0;
    if (!MapADBInitError(code, message_id)) return strings.Strerror(code, out, size);

    char message[MESSAGE_SIZE];
    if (strings.GetString(message_id, message, sizeof message) != 0) {
        a_param_table table;
        UTLangStringBase::FindParameterSpecifiers(message, table);
        if (!UTLangStringBase::ParametersMatchArguments(table, TWO_STRINGS, 2)) {
            strings.GetString(message_id, out, size);
            return out;
        }
    }
    strings.FormatMiscLangStr(message_id, out, size, first, second);
    return out;
}
