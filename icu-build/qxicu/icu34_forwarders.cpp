// The ICU 3.4 entry points whose behaviour ICU 72 keeps unchanged: each one
// forwards to the ICU 72 function of the same name.
#include "entry_points.h"
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

void ucnv_resetToUnicode_3_4(UConverter* converter)
{
    ucnv_resetToUnicode(converter);
}

void ucnv_resetFromUnicode_3_4(UConverter* converter)
{
    ucnv_resetFromUnicode(converter);
}

void ucnv_close_3_4(UConverter* converter)
{
    ucnv_close(converter);
}

void ucnv_toUnicode_3_4(UConverter* converter, UChar** target, const UChar* target_limit,
                        const char** source, const char* source_limit, int32_t* offsets,
                        UBool flush, UErrorCode* status)
{
    ucnv_toUnicode(converter, target, target_limit, source, source_limit, offsets, flush, status);
}

void ucnv_fromUnicode_3_4(UConverter* converter, char** target, const char* target_limit,
                          const UChar** source, const UChar* source_limit, int32_t* offsets,
                          UBool flush, UErrorCode* status)
{
    ucnv_fromUnicode(converter, target, target_limit, source, source_limit, offsets, flush, status);
}

void ucnv_setFallback_3_4(UConverter* converter, UBool use_fallback)
{
    ucnv_setFallback(converter, use_fallback);
}

void ucnv_setFromUCallBack_3_4(UConverter* converter, UConverterFromUCallback callback,
                               const void* context, UConverterFromUCallback* old_callback,
                               const void** old_context, UErrorCode* status)
{
    ucnv_setFromUCallBack(converter, callback, context, old_callback, old_context, status);
}

void ucnv_setToUCallBack_3_4(UConverter* converter, UConverterToUCallback callback,
                             const void* context, UConverterToUCallback* old_callback,
                             const void** old_context, UErrorCode* status)
{
    ucnv_setToUCallBack(converter, callback, context, old_callback, old_context, status);
}

UCollator* ucol_open_3_4(const char* locale, UErrorCode* status)
{
    return ucol_open(locale, status);
}

void ucol_close_3_4(UCollator* collator)
{
    ucol_close(collator);
}

void ucol_setAttribute_3_4(UCollator* collator, UColAttribute attribute, UColAttributeValue value,
                           UErrorCode* status)
{
    ucol_setAttribute(collator, attribute, value, status);
}

void ucol_setStrength_3_4(UCollator* collator, UCollationStrength strength)
{
    ucol_setStrength(collator, strength);
}

UCollationResult ucol_strcoll_3_4(const UCollator* collator, const UChar* a, int32_t a_len,
                                  const UChar* b, int32_t b_len)
{
    return ucol_strcoll(collator, a, a_len, b, b_len);
}

UCollationResult ucol_strcollIter_3_4(const UCollator* collator, UCharIterator* a, UCharIterator* b,
                                      UErrorCode* status)
{
    return ucol_strcollIter(collator, a, b, status);
}

UBool u_isUAlphabetic_3_4(UChar32 c)
{
    return u_isUAlphabetic(c);
}

int32_t u_getIntPropertyValue_3_4(UChar32 c, UProperty property)
{
    return u_getIntPropertyValue(c, property);
}

UBool u_isWhitespace_3_4(UChar32 c)
{
    return u_isWhitespace(c);
}

UBool u_isUWhiteSpace_3_4(UChar32 c)
{
    return u_isUWhiteSpace(c);
}

void uiter_setUTF8_3_4(UCharIterator* iterator, const char* text, int32_t length)
{
    uiter_setUTF8(iterator, text, length);
}

int32_t u_strToLower_3_4(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length,
                         const char* locale, UErrorCode* status)
{
    return u_strToLower(dest, dest_capacity, src, src_length, locale, status);
}

int32_t u_strToUpper_3_4(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length,
                         const char* locale, UErrorCode* status)
{
    return u_strToUpper(dest, dest_capacity, src, src_length, locale, status);
}

int32_t uloc_canonicalize_3_4(const char* locale, char* name, int32_t name_capacity, UErrorCode* status)
{
    return uloc_canonicalize(locale, name, name_capacity, status);
}
