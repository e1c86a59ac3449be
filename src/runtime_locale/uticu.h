// UTICU: the binding to the product's ICU build, loaded at run time and reached
// only through this table of 34 entry points. A missing library or entry point
// leaves the matching fail_* function (runtime_locale/uticu_fallbacks.h) in its slot,
// which answers as a failing ICU call would, so every user keeps working and
// simply sees ICU fail. One entry is optional (ZOR_ucol_strcollUTF8): an older
// build without it is no version mismatch, and its caller takes another way.
// The table is filled once, in the constructor, and only read afterwards.
#pragma once

#include <cstdint>

#include "runtime_locale/uticu_types.h"

// The two names of the build: thread-safe, and for a process without threads.
inline constexpr const char* ICU_LIBRARY_THREADED = "libqxicu17_r.so";
inline constexpr const char* ICU_LIBRARY_UNTHREADED = "libqxicu17.so";

class UTICU {
public:
    using ucnv_open_fn = UConverter* (*)(const char* name, UErrorCode* status);
    using ucnv_reset_fn = void (*)(UConverter* converter);
    using ucnv_close_fn = void (*)(UConverter* converter);
    using ucnv_toUnicode_fn = void (*)(UConverter* converter, UChar** target, const UChar* target_limit,
                                       const char** source, const char* source_limit, int32_t* offsets, UBool flush,
                                       UErrorCode* status);
    using ucnv_fromUnicode_fn = void (*)(UConverter* converter, char** target, const char* target_limit,
                                         const UChar** source, const UChar* source_limit, int32_t* offsets, UBool flush,
                                         UErrorCode* status);
    using ucnv_setFallback_fn = void (*)(UConverter* converter, UBool use_fallback);
    using ucol_open_fn = UCollator* (*)(const char* locale, UErrorCode* status);
    using ucol_close_fn = void (*)(UCollator* collator);
    using ucol_setAttribute_fn = void (*)(UCollator* collator, UColAttribute attribute, UColAttributeValue value,
                                          UErrorCode* status);
    using ucol_setStrength_fn = void (*)(UCollator* collator, UCollationStrength strength);
    using ucol_getSortKeyPrefix_fn = int32_t (*)(const UCollator* collator, const UChar* text, uint32_t len,
                                                 uint8_t* key, uint32_t key_size, UBool complete, UErrorCode* status);
    using ucol_getSortKeyPrefixSBCS_fn = int32_t (*)(const UCollator* collator, const unsigned char* text, uint32_t len,
                                                     uint8_t* key, uint32_t key_size, const UChar* map, UBool complete,
                                                     UErrorCode* status);
    using ucol_getSortKeyPrefixUTF8_fn = int32_t (*)(const UCollator* collator, const unsigned char* text, uint32_t len,
                                                     uint8_t* key, uint32_t key_size, UBool complete,
                                                     UErrorCode* status);
    using u_property_test_fn = UBool (*)(UChar32 c);
    using u_getIntPropertyValue_fn = int32_t (*)(UChar32 c, UProperty property);
    using uiter_setUTF8_fn = void (*)(UCharIterator* iterator, const char* text, int32_t length);
    using ucol_strcoll_fn = UCollationResult (*)(const UCollator* collator, const UChar* a, int32_t a_len,
                                                 const UChar* b, int32_t b_len);
    using ucol_strcoll_sbcs_fn = int32_t (*)(const UCollator* collator, const UChar* map, const unsigned char* a,
                                             uint32_t a_len, const unsigned char* b, uint32_t b_len);
    using ZOR_ucol_strcollUTF8_fn = int32_t (*)(const UCollator* collator, const char* a, int32_t a_len, const char* b,
                                                int32_t b_len, UErrorCode* status);
    using ucol_strcollIter_fn = UCollationResult (*)(const UCollator* collator, UCharIterator* a, UCharIterator* b,
                                                     UErrorCode* status);
    using ZOR_strToCase_fn = int32_t (*)(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                                         const char* locale, UErrorCode* status);
    using u_strToCase_fn = int32_t (*)(UChar* dest, int32_t dest_capacity, const UChar* src, int32_t src_length,
                                       const char* locale, UErrorCode* status);
    using uloc_canonicalize_fn = int32_t (*)(const char* locale, char* name, int32_t name_capacity, UErrorCode* status);
    using ZORGetICUDataset_fn = an_icu_dataset (*)();
    using ucnv_setFromUCallBack_fn = void (*)(UConverter* converter, UConverterFromUCallback callback,
                                              const void* context, UConverterFromUCallback* old_callback,
                                              const void** old_context, UErrorCode* status);
    using ucnv_setToUCallBack_fn = void (*)(UConverter* converter, UConverterToUCallback callback, const void* context,
                                            UConverterToUCallback* old_callback, const void** old_context,
                                            UErrorCode* status);
    using ZOR_ucol_open_fn = UCollator* (*)(const char* locale, UErrorCode* status, UErrorCode* status2);
    using uiter_setFragmentedSBCS_fn = void (*)(UCharIterator* iterator, const unsigned char* text, uint32_t first,
                                                uint32_t total, ZORFragmentFill fill, void* context, const UChar* map);
    using uiter_setFragmentedUTF8Simple_fn = void (*)(UCharIterator* iterator, const unsigned char* text,
                                                      uint32_t first, uint32_t total, ZORFragmentFill fill,
                                                      void* context);

    // Locates the build ("libqxicu17_r.so" when the process is threaded, else
    // "libqxicu17.so") by the shared-library search rules, loads it and binds
    // every entry. Reports nothing: a process without the build runs with
    // every fallback and version_mismatch 0.
    UTICU();

    // Unloads the library when one was loaded.
    ~UTICU();

    // The name of the build this process loads: "libqxicu17_r.so" when it is
    // threaded, else "libqxicu17.so".
    static const char* library_name();

    UTICU(const UTICU&) = delete;
    UTICU& operator=(const UTICU&) = delete;

    // The address of `name` in the loaded library. A missing symbol gives
    // `fallback` and sets version_mismatch to 1; without a library every name
    // gives `fallback`.
    void* load_symbol(const char* name, void* fallback);

    // The entry points, called directly; in the order the build is asked for them.
    ucnv_open_fn ucnv_open;
    ucnv_reset_fn ucnv_resetToUnicode;
    ucnv_reset_fn ucnv_resetFromUnicode;
    ucnv_close_fn ucnv_close;
    ucnv_toUnicode_fn ucnv_toUnicode;
    ucnv_fromUnicode_fn ucnv_fromUnicode;
    ucnv_setFallback_fn ucnv_setFallback;
    ucol_open_fn ucol_open;
    ucol_close_fn ucol_close;
    ucol_setAttribute_fn ucol_setAttribute;
    ucol_setStrength_fn ucol_setStrength;
    ucol_getSortKeyPrefix_fn ucol_getSortKeyPrefix;
    ucol_getSortKeyPrefixSBCS_fn ucol_getSortKeyPrefixSBCS;
    ucol_getSortKeyPrefixUTF8_fn ucol_getSortKeyPrefixUTF8;
    u_property_test_fn u_isUAlphabetic;
    u_getIntPropertyValue_fn u_getIntPropertyValue;
    u_property_test_fn u_isWhitespace;
    uiter_setUTF8_fn uiter_setUTF8;
    ucol_strcoll_fn ucol_strcoll;
    ucol_strcoll_sbcs_fn ucol_strcoll_sbcs;
    ZOR_ucol_strcollUTF8_fn ZOR_ucol_strcollUTF8;  // optional
    ucol_strcollIter_fn ucol_strcollIter;
    ZOR_strToCase_fn ZOR_strToUpper;
    ZOR_strToCase_fn ZOR_strToLower;
    u_strToCase_fn u_strToLower;
    u_strToCase_fn u_strToUpper;
    uloc_canonicalize_fn uloc_canonicalize;
    ZORGetICUDataset_fn ZORGetICUDataset;
    ucnv_setFromUCallBack_fn ucnv_setFromUCallBack;
    ucnv_setToUCallBack_fn ucnv_setToUCallBack;
    u_property_test_fn u_isUWhiteSpace;
    ZOR_ucol_open_fn ZOR_ucol_open;
    uiter_setFragmentedSBCS_fn uiter_setFragmentedSBCS;
    uiter_setFragmentedUTF8Simple_fn uiter_setFragmentedUTF8Simple;

    // 1 when the library was loaded but at least one symbol was missing; else 0.
    uint32_t version_mismatch;

    // The loader's handle of the build, or 0.
    void* library;

private:
    // Fills one slot with its symbol or its fallback.
    template <typename Entry>
    void bind(Entry& slot, const char* name, Entry fallback) {
        slot = reinterpret_cast<Entry>(load_symbol(name, reinterpret_cast<void*>(fallback)));
    }

    // The same for an entry an older build lacks: its absence is no mismatch.
    template <typename Entry>
    void bind_optional(Entry& slot, const char* name, Entry fallback) {
        void* address = find_symbol(name);
        slot = address != nullptr ? reinterpret_cast<Entry>(address) : fallback;
    }

    // The address of `name` in the loaded library; NULL when it is missing or
    // no library was loaded.
    void* find_symbol(const char* name) const;
};
