// Converter open and close: the ICU 3.4 converter names ICU 72 dropped, and
// the record of the binding's error callbacks that every converter carries.
#include "entry_points.h"
#include "converter_callbacks.h"

namespace {

struct RenamedConverter {
    const char* retired;  // the ICU 3.4 name
    const char* current;  // the ICU 72 converter with the same mapping table
};

constexpr RenamedConverter RENAMED_CONVERTERS[] = {
    {"ibm-33722_P12A-1999", "ibm-33722_P12A_P12A-2009_U2"},  // EUC-JP
    {"macos-6-10.2", "macos-6_2-10.4"},                      // Mac Greek
    {"ibm-1375_P100-2003", "ibm-1375_P100-2008"},            // Big5-HKSCS
    {"ibm-970_P110-1995", "ibm-970_P110_P110-2006_U2"},      // EUC-KR
    {"windows-1256-2000", "ibm-9448_X100-2005"},             // windows-1256
};

// The ICU 72 name for a retired one, compared as ICU compares converter names;
// any other name unchanged.
const char* current_converter_name(const char* name) {
    for (const RenamedConverter& renamed : RENAMED_CONVERTERS) {
        if (ucnv_compareNames(name, renamed.retired) == 0) {
            return renamed.current;
        }
    }
    return name;
}

}  // namespace

UConverter* ucnv_open_3_4(const char* name, ZORStatus* status) {
    IcuStatus icu_status(status);
    UErrorCode* error = icu_status.get();
    UConverter* converter = ucnv_open(name != nullptr ? current_converter_name(name) : nullptr, error);
    if (converter == nullptr) {
        return nullptr;
    }
    UErrorCode record_status = U_ZERO_ERROR;
    if (!attach_callback_record(converter, &record_status)) {
        close_with_callback_record(converter);
        *error = record_status;
        return nullptr;
    }
    return converter;
}

void ucnv_close_3_4(UConverter* converter) { close_with_callback_record(converter); }
