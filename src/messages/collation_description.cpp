// A collation's description, from its own text or from the message strings.
#include <cstring>

#include "core/utstr.h"
#include "locale/collation_info.h"
#include "messages/utlangstring.h"

unsigned CollationInfo::get_description(UTLangStringBase& strings, char* out, unsigned size) const {
    if (custom && description_id == 0) {
        if (size == 0) return 0;
        ut_strcpy(out, size, custom_description != nullptr ? custom_description : "");
        return static_cast<unsigned>(std::strlen(out));
    }
    return strings.GetString(description_id, out, size);
}
