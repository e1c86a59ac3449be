/*
 * Gives each ICU entry point in the UTICU table a body that answers as a failed ICU call would,
 * for when the build or that entry is absent. Functions that take a UErrorCode* pass it to
 * report_missing, so a caller checking status sees failure 2; the two converter callback set-ups
 * do not. Results are empty: NULL objects, 0 lengths and properties, false tests, and -1 from
 * every compare. No function reads its other arguments or keeps state.
 */
#include "runtime_locale/uticu_fallbacks.h"

namespace {

// What every fallback that takes a status reports: the build lacks the entry.
void report_missing(UErrorCode* status) {
    // A NULL status is skipped, not written. Any earlier value in *status, even another failure,
    // is replaced by 2.
    if (status != nullptr) *status = U_MISSING_RESOURCE_ERROR;
}

}  // namespace

UConverter* fail_ucnv_open(const char*, UErrorCode* status) {
    report_missing(status);
    // Both the NULL result and status 2 say that no converter exists.
    return nullptr;
}

// Resets, close and fallback mode have no status to report, so doing nothing is their whole
// answer.
void fail_ucnv_resetToUnicode(UConverter*) {}

void fail_ucnv_resetFromUnicode(UConverter*) {}

void fail_ucnv_close(UConverter*) {}

void fail_ucnv_toUnicode(UConverter*, UChar**, const UChar*, const char**, const char*, int32_t*, UBool,
                         UErrorCode* status) {
    report_missing(status);
}

void fail_ucnv_fromUnicode(UConverter*, char**, const char*, const UChar**, const UChar*, int32_t*, UBool,
                           UErrorCode* status) {
    report_missing(status);
}

void fail_ucnv_setFallback(UConverter*, UBool) {}

// Unlike the other fallbacks that take a status, these leave status and the old-callback outputs
// as the caller had them, so no error shows here.
void fail_ucnv_setFromUCallBack(UConverter*, UConverterFromUCallback, const void*, UConverterFromUCallback*,
                                const void**, UErrorCode*) {}

void fail_ucnv_setToUCallBack(UConverter*, UConverterToUCallback, const void*, UConverterToUCallback*, const void**,
                              UErrorCode*) {}

UCollator* fail_ucol_open(const char*, UErrorCode* status) {
    report_missing(status);
    return nullptr;
}

// Only the first status receives 2; status2 keeps whatever the caller stored there.
UCollator* fail_ZOR_ucol_open(const char*, UErrorCode* status, UErrorCode*) {
    report_missing(status);
    return nullptr;
}

void fail_ucol_close(UCollator*) {}

void fail_ucol_setAttribute(UCollator*, UColAttribute, UColAttributeValue, UErrorCode* status) {
    report_missing(status);
}

void fail_ucol_setStrength(UCollator*, UCollationStrength) {}

int32_t fail_ucol_getSortKeyPrefix(const UCollator*, const UChar*, uint32_t, uint8_t*, uint32_t, UBool,
                                   UErrorCode* status) {
    report_missing(status);
    return 0;
}

int32_t fail_ucol_getSortKeyPrefixSBCS(const UCollator*, const unsigned char*, uint32_t, uint8_t*, uint32_t,
                                       const UChar*, UBool, UErrorCode* status) {
    report_missing(status);
    return 0;
}

int32_t fail_ucol_getSortKeyPrefixUTF8(const UCollator*, const unsigned char*, uint32_t, uint8_t*, uint32_t, UBool,
                                       UErrorCode* status) {
    report_missing(status);
    return 0;
}

// This compare has no status, so -1 (less) is its only answer and reads the same as a real
// less-than.
UCollationResult fail_ucol_strcoll(const UCollator*, const UChar*, int32_t, const UChar*, int32_t) { return -1; }

int32_t fail_ucol_strcoll_sbcs(const UCollator*, const UChar*, const unsigned char*, uint32_t, const unsigned char*,
                               uint32_t) {
    return -1;
}

// The stored 2, along with -1, is what the header says sends a caller of this optional entry to
// the iterator compare.
int32_t fail_ZOR_ucol_strcollUTF8(const UCollator*, const char*, int32_t, const char*, int32_t, UErrorCode* status) {
    report_missing(status);
    return -1;
}

UCollationResult fail_ucol_strcollIter(const UCollator*, UCharIterator*, UCharIterator*, UErrorCode* status) {
    report_missing(status);
    return -1;
}

// Every code point tests as neither alphabetic nor whitespace.
UBool fail_u_isUAlphabetic(UChar32) { return 0; }

UBool fail_u_isWhitespace(UChar32) { return 0; }

UBool fail_u_isUWhiteSpace(UChar32) { return 0; }

int32_t fail_u_getIntPropertyValue(UChar32, UProperty) { return 0; }

// The iterator's fields keep what they held before the call.
void fail_uiter_setUTF8(UCharIterator*, const char*, int32_t) {}

void fail_uiter_setFragmentedSBCS(UCharIterator*, const unsigned char*, uint32_t, uint32_t, ZORFragmentFill, void*,
                                  const UChar*) {}

void fail_uiter_setFragmentedUTF8Simple(UCharIterator*, const unsigned char*, uint32_t, uint32_t, ZORFragmentFill,
                                        void*) {}

// Neither callback is called: nothing is read or written.
int32_t fail_ZOR_strToUpper(ZORCaseWrite, void*, ZORCaseRead, void*, const char*, UErrorCode* status) {
    report_missing(status);
    return 0;
}

int32_t fail_ZOR_strToLower(ZORCaseWrite, void*, ZORCaseRead, void*, const char*, UErrorCode* status) {
    report_missing(status);
    return 0;
}

int32_t fail_u_strToLower(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode* status) {
    report_missing(status);
    return 0;
}

int32_t fail_u_strToUpper(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode* status) {
    report_missing(status);
    return 0;
}

int32_t fail_uloc_canonicalize(const char*, char*, int32_t, UErrorCode* status) {
    report_missing(status);
    return 0;
}

// 0 is below the 2 that the types header names for a usable ICU, so ICUIsSupported answers 0.
an_icu_dataset fail_ZORGetICUDataset() { return 0; }
