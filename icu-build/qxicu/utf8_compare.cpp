// Collation order of two UTF-8 texts in memory, in one call of ICU's UTF-8 compare.
#include "entry_points.h"

int32_t ZOR_ucol_strcollUTF8(const UCollator* collator, const char* a, int32_t a_len, const char* b, int32_t b_len,
                             ZORStatus* status) {
    IcuStatus icu_status(status);
    UErrorCode* icu = icu_status.get();
    if (icu == nullptr || U_FAILURE(*icu)) {
        return 0;
    }
    if (collator == nullptr) {
        *icu = U_ILLEGAL_ARGUMENT_ERROR;
        return 0;
    }
    return ucol_strcollUTF8(collator, a, a_len, b, b_len, icu);
}
