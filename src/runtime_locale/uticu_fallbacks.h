// The fallbacks UTICU puts in a slot whose ICU entry point is missing. Each
// answers as a failing ICU call would: those that take a UErrorCode* store
// U_MISSING_RESOURCE_ERROR (2) through it when it is not NULL (except the two
// callback set-ups, which leave it untouched); results are 0, false or NULL,
// and the compares answer less-than (-1). Nothing else is touched.
#pragma once

#include <cstdint>

#include "runtime_locale/uticu_types.h"

// Converters: no converter opens (NULL, status 2); conversions consume and
// produce nothing (status 2); resets, close, fallback mode and the callback
// set-ups do nothing (their status and old callback untouched).
UConverter* fail_ucnv_open(const char* name, UErrorCode* status);
void fail_ucnv_resetToUnicode(UConverter* converter);
void fail_ucnv_resetFromUnicode(UConverter* converter);
void fail_ucnv_close(UConverter* converter);
void fail_ucnv_toUnicode(UConverter* converter, UChar** target, const UChar* target_limit, const char** source,
                         const char* source_limit, int32_t* offsets, UBool flush, UErrorCode* status);
void fail_ucnv_fromUnicode(UConverter* converter, char** target, const char* target_limit, const UChar** source,
                           const UChar* source_limit, int32_t* offsets, UBool flush, UErrorCode* status);
void fail_ucnv_setFallback(UConverter* converter, UBool use_fallback);
void fail_ucnv_setFromUCallBack(UConverter* converter, UConverterFromUCallback callback, const void* context,
                                UConverterFromUCallback* old_callback, const void** old_context, UErrorCode* status);
void fail_ucnv_setToUCallBack(UConverter* converter, UConverterToUCallback callback, const void* context,
                              UConverterToUCallback* old_callback, const void** old_context, UErrorCode* status);

// Collators: no collator opens (NULL, status 2; ZOR_ucol_open leaves status2
// alone); attribute setting fails with status 2; strength and close do nothing.
UCollator* fail_ucol_open(const char* locale, UErrorCode* status);
UCollator* fail_ZOR_ucol_open(const char* locale, UErrorCode* status, UErrorCode* status2);
void fail_ucol_close(UCollator* collator);
void fail_ucol_setAttribute(UCollator* collator, UColAttribute attribute, UColAttributeValue value, UErrorCode* status);
void fail_ucol_setStrength(UCollator* collator, UCollationStrength strength);

// Sort-key prefixes: no key byte written, 0 returned, status 2.
int32_t fail_ucol_getSortKeyPrefix(const UCollator* collator, const UChar* text, uint32_t len, uint8_t* key,
                                   uint32_t key_size, UBool complete, UErrorCode* status);
int32_t fail_ucol_getSortKeyPrefixSBCS(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                       uint32_t key_size, const UChar* map, UBool complete, UErrorCode* status);
int32_t fail_ucol_getSortKeyPrefixUTF8(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                       uint32_t key_size, UBool complete, UErrorCode* status);

// Compares: -1 (less); the iterator compare and the UTF-8 compare also store
// status 2 (on which a caller of the UTF-8 compare, an optional entry, takes
// the iterators instead).
UCollationResult fail_ucol_strcoll(const UCollator* collator, const UChar* a, int32_t a_len, const UChar* b,
                                   int32_t b_len);
int32_t fail_ucol_strcoll_sbcs(const UCollator* collator, const UChar* map, const unsigned char* a, uint32_t a_len,
                               const unsigned char* b, uint32_t b_len);
int32_t fail_ZOR_ucol_strcollUTF8(const UCollator* collator, const char* a, int32_t a_len, const char* b, int32_t b_len,
                                  UErrorCode* status);
UCollationResult fail_ucol_strcollIter(const UCollator* collator, UCharIterator* a, UCharIterator* b,
                                       UErrorCode* status);

// Character properties: false, and 0 for a property value.
UBool fail_u_isUAlphabetic(UChar32 c);
UBool fail_u_isWhitespace(UChar32 c);
UBool fail_u_isUWhiteSpace(UChar32 c);
int32_t fail_u_getIntPropertyValue(UChar32 c, UProperty property);

// Iterator set-ups: the iterator is left as it was.
void fail_uiter_setUTF8(UCharIterator* iterator, const char* text, int32_t length);
void fail_uiter_setFragmentedSBCS(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                                  ZORFragmentFill fill, void* context, const UChar* map);
void fail_uiter_setFragmentedUTF8Simple(UCharIterator* iterator, const unsigned char* text, uint32_t first,
                                        uint32_t total, ZORFragmentFill fill, void* context);

// Case mapping and locale names: nothing written or read, 0 returned, status 2.
int32_t fail_ZOR_strToUpper(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                            const char* locale, UErrorCode* status);
int32_t fail_ZOR_strToLower(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                            const char* locale, UErrorCode* status);
int32_t fail_u_strToLower(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length, const char* locale,
                          UErrorCode* status);
int32_t fail_u_strToUpper(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length, const char* locale,
                          UErrorCode* status);
int32_t fail_uloc_canonicalize(const char* locale, char* name, int32_t name_capacity, UErrorCode* status);

// The data set: 0 (ICU is not usable).
an_icu_dataset fail_ZORGetICUDataset();
