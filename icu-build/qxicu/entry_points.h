// The entry points of our ICU build, the only names the library exports
// (exports.map lists them). The "_3_4" names keep the ICU 3.4 C interface and
// forward to ICU 72; the others are this build's extensions. Every function
// that takes a UErrorCode* does nothing when it already holds a failure.
#pragma once
#include <cstdint>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

extern "C" {

// Asked for the byte at `index` of a fragmented text: returns the start of the
// text held so far and stores its usable length through len. A length not
// above index ends the text.
typedef const unsigned char* (*ZORFragmentFill)(void* context, uint32_t index, uint32_t* len);

// Case mapping input: fills up to `size` bytes of UTF-16 (this machine's byte
// order) into buffer and returns the count; 0 ends the text.
typedef uint32_t (*ZORCaseRead)(unsigned char* buffer, uint32_t size, void* context);

// Case mapping output: takes `count` bytes of UTF-16 and returns how many it took.
typedef uint32_t (*ZORCaseWrite)(const unsigned char* buffer, uint32_t count, void* context);

// Finaliser of a fragmented iterator: the third entry of the function table
// that the iterator's first word points to, called as (iterator, 0) after use.
typedef void (*ZORIteratorRelease)(UCharIterator* iterator, int32_t reserved);

// Opens a converter as ICU's ucnv_open does, after mapping the five ICU 3.4
// names ICU 72 no longer knows to their ICU 72 names. The converter substitutes
// every character it cannot map from Unicode, default-ignorable ones included.
// NULL with *status set when no converter opens.
UConverter* ucnv_open_3_4(const char* name, UErrorCode* status);

// Forwards to ICU 72's functions of the same name without the suffix.
void ucnv_resetToUnicode_3_4(UConverter* converter);
void ucnv_resetFromUnicode_3_4(UConverter* converter);
void ucnv_close_3_4(UConverter* converter);
void ucnv_toUnicode_3_4(UConverter* converter, UChar** target, const UChar* target_limit,
                        const char** source, const char* source_limit, int32_t* offsets,
                        UBool flush, UErrorCode* status);
void ucnv_fromUnicode_3_4(UConverter* converter, char** target, const char* target_limit,
                          const UChar** source, const UChar* source_limit, int32_t* offsets,
                          UBool flush, UErrorCode* status);
void ucnv_setFallback_3_4(UConverter* converter, UBool use_fallback);
void ucnv_setFromUCallBack_3_4(UConverter* converter, UConverterFromUCallback callback,
                               const void* context, UConverterFromUCallback* old_callback,
                               const void** old_context, UErrorCode* status);
void ucnv_setToUCallBack_3_4(UConverter* converter, UConverterToUCallback callback,
                             const void* context, UConverterToUCallback* old_callback,
                             const void** old_context, UErrorCode* status);
UCollator* ucol_open_3_4(const char* locale, UErrorCode* status);
void ucol_close_3_4(UCollator* collator);
void ucol_setAttribute_3_4(UCollator* collator, UColAttribute attribute, UColAttributeValue value,
                           UErrorCode* status);
void ucol_setStrength_3_4(UCollator* collator, UCollationStrength strength);
UCollationResult ucol_strcoll_3_4(const UCollator* collator, const UChar* a, int32_t a_len,
                                  const UChar* b, int32_t b_len);
UCollationResult ucol_strcollIter_3_4(const UCollator* collator, UCharIterator* a, UCharIterator* b,
                                      UErrorCode* status);
UBool u_isUAlphabetic_3_4(UChar32 c);
int32_t u_getIntPropertyValue_3_4(UChar32 c, UProperty property);
UBool u_isWhitespace_3_4(UChar32 c);
UBool u_isUWhiteSpace_3_4(UChar32 c);
void uiter_setUTF8_3_4(UCharIterator* iterator, const char* text, int32_t length);
int32_t u_strToLower_3_4(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length,
                         const char* locale, UErrorCode* status);
int32_t u_strToUpper_3_4(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length,
                         const char* locale, UErrorCode* status);
int32_t uloc_canonicalize_3_4(const char* locale, char* name, int32_t name_capacity, UErrorCode* status);

// Opens the collator of an ICU locale name (keywords such as "@collation=phonebook"
// allowed). *status is ICU's open status: -128 when a fallback locale, -127 when
// the root order serves. *status2 becomes -127 when the name asks for a
// collation type the locale does not have (its standard order serves); else it
// is left alone. NULL with *status set when nothing opens.
UCollator* ZOR_ucol_open(const char* locale, UErrorCode* status, UErrorCode* status2);

// Orders two single-byte texts, each byte read through the 256-entry UTF-16 map:
// -1, 0 or 1. A NULL collator, map or text (with a non-zero length) answers -1.
int32_t ucol_strcoll_sbcs(const UCollator* collator, const UChar* map, const unsigned char* a,
                          uint32_t a_len, const unsigned char* b, uint32_t b_len);

// Sort-key prefix of a text: writes at most key_size bytes of its sort key,
// without the terminating 0x00, and returns the count written (key_size when the
// key was cut, which leaves *status 0). complete 0 says more text may follow the
// bytes given: they never suffice then, so *status becomes 8 (U_INDEX_OUTOFBOUNDS_ERROR)
// and nothing is written, unless key_size is 0. Bad arguments: 0 and
// U_ILLEGAL_ARGUMENT_ERROR. Bytes after the count, up to key_size, may be overwritten.
int32_t ucol_getSortKeyPrefix(const UCollator* collator, const UChar* text, uint32_t len,
                              uint8_t* key, uint32_t key_size, UBool complete, UErrorCode* status);
// As ucol_getSortKeyPrefix for single-byte text read through the 256-entry map.
int32_t ucol_getSortKeyPrefixSBCS(const UCollator* collator, const unsigned char* text, uint32_t len,
                                  uint8_t* key, uint32_t key_size, const UChar* map, UBool complete,
                                  UErrorCode* status);
// As ucol_getSortKeyPrefix for UTF-8 text (an ill-formed sequence counts as U+FFFD).
int32_t ucol_getSortKeyPrefixUTF8(const UCollator* collator, const unsigned char* text, uint32_t len,
                                  uint8_t* key, uint32_t key_size, UBool complete, UErrorCode* status);

// Sets up an iterator over a single-byte text (each byte through the 256-entry
// map) of which `first` bytes are at hand and that covers at most `total` bytes;
// fill(context, index, &len) is asked for any byte beyond them. The iterator's
// first word then points to a function table whose third entry releases it
// (ZORIteratorRelease, called as (iterator, 0)). Should memory run out, or the
// map be NULL, the iterator is set up over an empty text, with the same finaliser.
void uiter_setFragmentedSBCS(UCharIterator* iterator, const unsigned char* text, uint32_t first,
                             uint32_t total, ZORFragmentFill fill, void* context, const UChar* map);
// As uiter_setFragmentedSBCS for UTF-8 text (an ill-formed sequence counts as U+FFFD).
void uiter_setFragmentedUTF8Simple(UCharIterator* iterator, const unsigned char* text, uint32_t first,
                                   uint32_t total, ZORFragmentFill fill, void* context);

// Maps the case of UTF-16 text read through `read` until it delivers nothing,
// for the locale (""= root, NULL = ICU's default), and hands the result to
// `write`. Returns the bytes written. A lone final byte is passed on unmapped
// with U_TRUNCATED_CHAR_FOUND; a writer that takes fewer bytes than offered
// stops the mapping with U_BUFFER_OVERFLOW_ERROR.
int32_t ZOR_strToUpper(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                       const char* locale, UErrorCode* status);
int32_t ZOR_strToLower(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                       const char* locale, UErrorCode* status);

// 2 when ICU and its data load (ICU is usable), 0 when they do not.
int32_t ZORGetICUDataset(void);

}  // extern "C"
