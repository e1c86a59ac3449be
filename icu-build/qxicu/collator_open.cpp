// Collator open with the two statuses that tell whether the locale and the
// collation type asked for were honoured.
#include "entry_points.h"
#include <unicode/uenum.h>
#include <unicode/uloc.h>

namespace {

// Longest collation type name we look at; ICU's are far shorter.
constexpr int32_t COLLATION_TYPE_CAPACITY = 64;

bool equal_ascii_folded(const char* a, const char* b) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (fold(*a) != fold(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// True when the locale name asks for a collation type ("@collation=...") that
// the locale does not provide, so ICU serves the locale's standard order.
bool asks_for_missing_collation_type(const char* locale) {
    char type[COLLATION_TYPE_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getKeywordValue(locale, "collation", type, sizeof type, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) {
        return false;
    }
    UEnumeration* types = ucol_getKeywordValuesForLocale("collation", locale, false, &status);
    if (U_FAILURE(status)) {
        uenum_close(types);
        return false;
    }
    bool found = false;
    while (const char* available = uenum_next(types, nullptr, &status)) {
        if (equal_ascii_folded(available, type)) {
            found = true;
            break;
        }
    }
    uenum_close(types);
    return !found;
}

}  // namespace

UCollator* ZOR_ucol_open(const char* locale, ZORStatus* status, ZORStatus* status2) {
    if (status == nullptr || U_FAILURE(static_cast<UErrorCode>(*status))) {
        return nullptr;
    }
    IcuStatus icu_status(status);
    UCollator* collator = ucol_open(locale, icu_status.get());
    if (collator != nullptr && status2 != nullptr && locale != nullptr && asks_for_missing_collation_type(locale)) {
        *status2 = U_USING_DEFAULT_WARNING;
    }
    return collator;
}
