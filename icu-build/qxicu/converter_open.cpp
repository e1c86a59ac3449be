// Converter open: the ICU 3.4 converter names ICU 72 dropped, and a from-Unicode
// substitution that spares no character.
#include "entry_points.h"
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace {

struct RenamedConverter {
    const char* retired;  // the ICU 3.4 name
    const char* current;  // the ICU 72 converter with the same mapping table
};

constexpr RenamedConverter renamed_converters[] = {
    {"ibm-33722_P12A-1999", "ibm-33722_P12A_P12A-2009_U2"},  // EUC-JP
    {"macos-6-10.2", "macos-6_2-10.4"},                      // Mac Greek
    {"ibm-1375_P100-2003", "ibm-1375_P100-2008"},            // Big5-HKSCS
    {"ibm-970_P110-1995", "ibm-970_P110_P110-2006_U2"},      // EUC-KR
    {"windows-1256-2000", "ibm-9448_X100-2005"},             // windows-1256
};

// The ICU 72 name for a retired one, compared as ICU compares converter names;
// any other name unchanged.
const char* current_converter_name(const char* name)
{
    for (const RenamedConverter& renamed : renamed_converters) {
        if (ucnv_compareNames(name, renamed.retired) == 0) {
            return renamed.current;
        }
    }
    return name;
}

// From-Unicode error callback: writes the converter's substitution for every
// unassigned, illegal or irregular input. ICU's own substitute callback skips
// default-ignorable characters (U+00AD, U+FEFF, ...) instead, losing them silently.
void substitute_every_unmappable(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                                 UChar32, UConverterCallbackReason reason, UErrorCode* status)
{
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteSub(args, 0, status);
}

}  // namespace

UConverter* ucnv_open_3_4(const char* name, UErrorCode* status)
{
    UConverter* converter = ucnv_open(name != nullptr ? current_converter_name(name) : nullptr, status);
    if (converter == nullptr) {
        return nullptr;
    }
    UErrorCode callback_status = U_ZERO_ERROR;
    UConverterFromUCallback replaced_callback = nullptr;
    const void* replaced_context = nullptr;
    ucnv_setFromUCallBack(converter, substitute_every_unmappable, nullptr, &replaced_callback,
                          &replaced_context, &callback_status);
    if (U_FAILURE(callback_status)) {
        ucnv_close(converter);
        *status = callback_status;
        return nullptr;
    }
    return converter;
}
