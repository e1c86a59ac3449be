// The ICU build as the binding sees it: loaded with dlopen from the build's
// bin folder (build_bin_folder()), entry points called through function pointers
// with C types declared here, never through ICU's headers.
#pragma once
#include <cstdint>
#include <string>

namespace qxicu {

using UErrorCode = int32_t;
using UChar = char16_t;
using UChar32 = int32_t;
using UBool = int8_t;
struct UConverter;
struct UCollator;
struct UConverterFromUnicodeArgs;

constexpr UErrorCode U_ZERO_ERROR = 0;
constexpr UErrorCode U_ILLEGAL_ARGUMENT_ERROR = 1;
constexpr UErrorCode U_USING_FALLBACK_WARNING = -128;
constexpr UErrorCode U_USING_DEFAULT_WARNING = -127;
constexpr UErrorCode U_INDEX_OUTOFBOUNDS_ERROR = 8;
constexpr UErrorCode U_TRUNCATED_CHAR_FOUND = 11;
constexpr UErrorCode U_BUFFER_OVERFLOW_ERROR = 15;
constexpr int32_t UCOL_PRIMARY = 0;
constexpr int32_t UCOL_TERTIARY = 2;

// ICU's character iterator: a context word, five numbers and ten operations.
struct UCharIterator {
    const void* context;
    int32_t length, start, index, limit, reserved_field;
    int32_t (*get_index)(UCharIterator*, int32_t origin);
    int32_t (*move)(UCharIterator*, int32_t delta, int32_t origin);
    UBool (*has_next)(UCharIterator*);
    UBool (*has_previous)(UCharIterator*);
    UChar32 (*current)(UCharIterator*);
    UChar32 (*next)(UCharIterator*);
    UChar32 (*previous)(UCharIterator*);
    int32_t (*reserved_fn)(UCharIterator*, int32_t);
    uint32_t (*get_state)(const UCharIterator*);
    void (*set_state)(UCharIterator*, uint32_t, UErrorCode*);
};

using FromUCallback = void (*)(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                               UChar32 code_point, int32_t reason, UErrorCode* status);
using FragmentFill = const unsigned char* (*)(void* context, uint32_t index, uint32_t* len);
using CaseRead = uint32_t (*)(unsigned char* buffer, uint32_t size, void* context);
using CaseWrite = uint32_t (*)(const unsigned char* buffer, uint32_t count, void* context);
using IteratorRelease = void (*)(UCharIterator* iterator, int32_t);

// The entry points the tests call.
struct Entries {
    UConverter* (*ucnv_open)(const char* name, UErrorCode* status);
    void (*ucnv_close)(UConverter* converter);
    void (*ucnv_resetFromUnicode)(UConverter* converter);
    void (*ucnv_fromUnicode)(UConverter* converter, char** target, const char* target_limit, const UChar** source,
                             const UChar* source_limit, int32_t* offsets, UBool flush, UErrorCode* status);
    void (*ucnv_setFromUCallBack)(UConverter* converter, FromUCallback callback, const void* context,
                                  FromUCallback* old_callback, const void** old_context, UErrorCode* status);
    UCollator* (*ucol_open)(const char* locale, UErrorCode* status);
    void (*ucol_close)(UCollator* collator);
    void (*ucol_setStrength)(UCollator* collator, int32_t strength);
    int32_t (*ucol_strcoll)(const UCollator* collator, const UChar* a, int32_t a_len, const UChar* b, int32_t b_len);
    int32_t (*ucol_strcollIter)(const UCollator* collator, UCharIterator* a, UCharIterator* b, UErrorCode* status);
    void (*uiter_setUTF8)(UCharIterator* iterator, const char* text, int32_t length);
    UCollator* (*ZOR_ucol_open)(const char* locale, UErrorCode* status, UErrorCode* status2);
    int32_t (*ZOR_ucol_strcollUTF8)(const UCollator* collator, const char* a, int32_t a_len, const char* b,
                                    int32_t b_len, UErrorCode* status);
    int32_t (*ucol_strcoll_sbcs)(const UCollator* collator, const UChar* map, const unsigned char* a, uint32_t a_len,
                                 const unsigned char* b, uint32_t b_len);
    int32_t (*ucol_getSortKeyPrefixSBCS)(const UCollator* collator, const unsigned char* text, uint32_t len,
                                         uint8_t* key, uint32_t key_size, const UChar* map, UBool complete,
                                         UErrorCode* status);
    int32_t (*ucol_getSortKeyPrefixUTF8)(const UCollator* collator, const unsigned char* text, uint32_t len,
                                         uint8_t* key, uint32_t key_size, UBool complete, UErrorCode* status);
    int32_t (*ucol_getSortKeyPrefix)(const UCollator* collator, const UChar* text, uint32_t len, uint8_t* key,
                                     uint32_t key_size, UBool complete, UErrorCode* status);
    void (*uiter_setFragmentedSBCS)(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                                    FragmentFill fill, void* context, const UChar* map);
    void (*uiter_setFragmentedUTF8Simple)(UCharIterator* iterator, const unsigned char* text, uint32_t first,
                                          uint32_t total, FragmentFill fill, void* context);
    int32_t (*ZOR_strToUpper)(CaseWrite write, void* write_context, CaseRead read, void* read_context,
                              const char* locale, UErrorCode* status);
    int32_t (*ZOR_strToLower)(CaseWrite write, void* write_context, CaseRead read, void* read_context,
                              const char* locale, UErrorCode* status);
    int32_t (*ZORGetICUDataset)();
    // Test builds only (NULL in the ICU build): the bytes of the UTF-8 blocks
    // their sort keys decode, 0 for one character at a time.
    uint32_t (*qxicu_utf8_block_bytes)();
};

// The entry points of libqxicu17_r.so, loaded once for the whole test run;
// NULL when the library or one of the entries is missing.
const Entries* entries();

// The same of the test builds whose UTF-8 decoder reads blocks of at most 16
// bytes, or one character at a time (no blocks), each loaded once.
const Entries* blocks_of_16_entries();
const Entries* by_character_entries();

// Releases a fragmented iterator as the binding does: the third entry of the
// table its first word points to, called with (iterator, 0).
void release_fragmented(UCharIterator* iterator);

// The 256-entry byte-to-UTF-16 map of ISO-8859-1 (each byte is its code point).
const UChar* latin1_map();

// The bytes of a text, as the entries take them.
inline const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace qxicu
