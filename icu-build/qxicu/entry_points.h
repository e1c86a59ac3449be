// The entry points of our ICU build, the only names the library exports
// (exports.map lists them). The "_3_4" names keep the ICU 3.4 C interface and
// forward to ICU 72; the others are this build's extensions. Every function
// that takes a status does nothing when it already holds a failure.
//
// The binding that calls them has no ICU headers: it declares ICU's status
// word as int32_t, code units as uint16_t and ICU's enumerations as their
// 32-bit values. Each entry point has exactly the type the binding declares
// (a call through a pointer of another function type is undefined), and
// converts to ICU's types inside.
#pragma once
#include <cstdint>
#include <type_traits>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

// ICU's UErrorCode, UChar and enumerations as the binding declares them.
typedef int32_t ZORStatus;
typedef uint16_t ZORUnit;
typedef int32_t ZOREnumValue;

// The ICU types the binding declares under ICU's own names, with these types.
static_assert(std::is_same_v<UBool, int8_t> && std::is_same_v<UChar32, int32_t>);

// A converter's error callbacks as the binding declares them.
typedef void (*ZORToUCallback)(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                               int32_t length, UConverterCallbackReason reason, ZORStatus* status);
typedef void (*ZORFromUCallback)(const void* context, UConverterFromUnicodeArgs* args, const ZORUnit* code_units,
                                 int32_t length, UChar32 code_point, UConverterCallbackReason reason,
                                 ZORStatus* status);

// ICU's status for a call made on behalf of the binding: starts as the
// binding's status word and is stored back into it at the end of the scope.
// Without a status word (NULL) it is NULL too.
class IcuStatus {
public:
    explicit IcuStatus(ZORStatus* binding)
        : binding_(binding), icu_(binding != nullptr ? static_cast<UErrorCode>(*binding) : U_ZERO_ERROR) {}
    ~IcuStatus() {
        if (binding_ != nullptr) {
            *binding_ = icu_;
        }
    }
    IcuStatus(const IcuStatus&) = delete;
    IcuStatus& operator=(const IcuStatus&) = delete;

    UErrorCode* get() { return binding_ != nullptr ? &icu_ : nullptr; }

private:
    ZORStatus* binding_;
    UErrorCode icu_;
};

// The binding's code units as ICU's.
inline const UChar* icu_units(const ZORUnit* units) { return reinterpret_cast<const UChar*>(units); }
inline UChar* icu_units(ZORUnit* units) { return reinterpret_cast<UChar*>(units); }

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
UConverter* ucnv_open_3_4(const char* name, ZORStatus* status);

// Forwards to ICU 72's functions of the same name without the suffix.
void ucnv_resetToUnicode_3_4(UConverter* converter);
void ucnv_resetFromUnicode_3_4(UConverter* converter);
void ucnv_close_3_4(UConverter* converter);
void ucnv_toUnicode_3_4(UConverter* converter, ZORUnit** target, const ZORUnit* target_limit, const char** source,
                        const char* source_limit, int32_t* offsets, UBool flush, ZORStatus* status);
void ucnv_fromUnicode_3_4(UConverter* converter, char** target, const char* target_limit, const ZORUnit** source,
                          const ZORUnit* source_limit, int32_t* offsets, UBool flush, ZORStatus* status);
void ucnv_setFallback_3_4(UConverter* converter, UBool use_fallback);
// Install the binding's error callback for the converter's errors into
// Unicode (from Unicode) and hand back the one it replaces; the first one
// handed back gives the converter's own handling (ICU's substitution into
// Unicode, substitution of every unmappable character out of it).
// U_ILLEGAL_ARGUMENT_ERROR for a converter not opened by ucnv_open_3_4.
void ucnv_setFromUCallBack_3_4(UConverter* converter, ZORFromUCallback callback, const void* context,
                               ZORFromUCallback* old_callback, const void** old_context, ZORStatus* status);
void ucnv_setToUCallBack_3_4(UConverter* converter, ZORToUCallback callback, const void* context,
                             ZORToUCallback* old_callback, const void** old_context, ZORStatus* status);
UCollator* ucol_open_3_4(const char* locale, ZORStatus* status);
void ucol_close_3_4(UCollator* collator);
void ucol_setAttribute_3_4(UCollator* collator, ZOREnumValue attribute, ZOREnumValue value, ZORStatus* status);
void ucol_setStrength_3_4(UCollator* collator, ZOREnumValue strength);
int32_t ucol_strcoll_3_4(const UCollator* collator, const ZORUnit* a, int32_t a_len, const ZORUnit* b, int32_t b_len);
int32_t ucol_strcollIter_3_4(const UCollator* collator, UCharIterator* a, UCharIterator* b, ZORStatus* status);
UBool u_isUAlphabetic_3_4(UChar32 c);
int32_t u_getIntPropertyValue_3_4(UChar32 c, ZOREnumValue property);
UBool u_isWhitespace_3_4(UChar32 c);
UBool u_isUWhiteSpace_3_4(UChar32 c);
void uiter_setUTF8_3_4(UCharIterator* iterator, const char* text, int32_t length);
int32_t u_strToLower_3_4(ZORUnit* dest, int32_t dest_capacity, const ZORUnit* src, int32_t src_length,
                         const char* locale, ZORStatus* status);
int32_t u_strToUpper_3_4(ZORUnit* dest, int32_t dest_capacity, const ZORUnit* src, int32_t src_length,
                         const char* locale, ZORStatus* status);
int32_t uloc_canonicalize_3_4(const char* locale, char* name, int32_t name_capacity, ZORStatus* status);

// Opens the collator of an ICU locale name (keywords such as "@collation=phonebook"
// allowed). *status is ICU's open status: -128 when a fallback locale, -127 when
// the root order serves. *status2 becomes -127 when the name asks for a
// collation type the locale does not have (its standard order serves); else it
// is left alone. NULL with *status set when nothing opens.
UCollator* ZOR_ucol_open(const char* locale, ZORStatus* status, ZORStatus* status2);

// Orders two single-byte texts, each byte read through the 256-entry UTF-16 map:
// -1, 0 or 1. A NULL collator, map or text (with a non-zero length) answers -1.
int32_t ucol_strcoll_sbcs(const UCollator* collator, const ZORUnit* map, const unsigned char* a, uint32_t a_len,
                          const unsigned char* b, uint32_t b_len);

// Orders two UTF-8 texts as ICU's ucol_strcollUTF8 does: -1, 0 or 1 (an
// ill-formed sequence counts as U+FFFD). A NULL collator, or a NULL text with a
// non-zero length: 0 and U_ILLEGAL_ARGUMENT_ERROR; a NULL status: 0. A binding may lack it and
// compare through ucol_strcollIter_3_4 over two uiter_setUTF8_3_4 iterators,
// which gives the same order.
int32_t ZOR_ucol_strcollUTF8(const UCollator* collator, const char* a, int32_t a_len, const char* b, int32_t b_len,
                             ZORStatus* status);

// Sort-key prefix of a text: writes at most key_size bytes of its sort key,
// without the terminating 0x00, and returns the count written (key_size when the
// key was cut, which leaves *status 0). complete 0 says more text may follow the
// bytes given: they never suffice then, so *status becomes 8 (U_INDEX_OUTOFBOUNDS_ERROR)
// and nothing is written, unless key_size is 0. Bad arguments: 0 and
// U_ILLEGAL_ARGUMENT_ERROR. Bytes after the count, up to key_size, may be overwritten.
int32_t ucol_getSortKeyPrefix(const UCollator* collator, const ZORUnit* text, uint32_t len, uint8_t* key,
                              uint32_t key_size, UBool complete, ZORStatus* status);
// As ucol_getSortKeyPrefix for single-byte text read through the 256-entry map.
int32_t ucol_getSortKeyPrefixSBCS(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                  uint32_t key_size, const ZORUnit* map, UBool complete, ZORStatus* status);
// As ucol_getSortKeyPrefix for UTF-8 text (an ill-formed sequence counts as U+FFFD).
int32_t ucol_getSortKeyPrefixUTF8(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                  uint32_t key_size, UBool complete, ZORStatus* status);

// Sets up an iterator over a single-byte text (each byte through the 256-entry
// map) of which `first` bytes are at hand and that covers at most `total` bytes;
// fill(context, index, &len) is asked for any byte beyond them. The iterator's
// first word then points to a function table whose third entry releases it
// (ZORIteratorRelease, called as (iterator, 0)). Should memory run out, or the
// map be NULL, the iterator is set up over an empty text, with the same finaliser.
void uiter_setFragmentedSBCS(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                             ZORFragmentFill fill, void* context, const ZORUnit* map);
// As uiter_setFragmentedSBCS for UTF-8 text (an ill-formed sequence counts as U+FFFD).
void uiter_setFragmentedUTF8Simple(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                                   ZORFragmentFill fill, void* context);

// Maps the case of UTF-16 text read through `read` until it delivers nothing,
// for the locale (""= root, NULL = ICU's default), and hands the result to
// `write`. Returns the bytes written. A lone final byte is passed on unmapped
// with U_TRUNCATED_CHAR_FOUND; a writer that takes fewer bytes than offered
// stops the mapping with U_BUFFER_OVERFLOW_ERROR.
int32_t ZOR_strToUpper(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                       const char* locale, ZORStatus* status);
int32_t ZOR_strToLower(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                       const char* locale, ZORStatus* status);

// 2 when ICU and its data load (ICU is usable), 0 when they do not.
int32_t ZORGetICUDataset(void);

}  // extern "C"
