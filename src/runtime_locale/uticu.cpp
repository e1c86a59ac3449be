/*
 * Loads the ICU shared library chosen by the process's threading mode and fills each entry-point
 * member with the library's function of a given exported name, or with a fail_ fallback. All
 * binding happens once in the constructor, after the load, because lookups consult the loaded
 * library. load_symbol hands back the fallback when no library was loaded, and also when a loaded
 * library lacks the name, recording that second case in version_mismatch. The destructor unloads
 * the library.
 */
#include "runtime_locale/uticu.h"

#include "core/checkthread.h"
#include "core/utdll.h"
#include "files/wlangnam.h"
#include "runtime_locale/uticu_fallbacks.h"

// Decided from IsThreaded at each call, so the constructor loads the variant matching the
// process's threading mode when it runs.
const char* UTICU::library_name() { return IsThreaded() ? ICU_LIBRARY_THREADED : ICU_LIBRARY_UNTHREADED; }

UTICU::UTICU() : version_mismatch(0), library(nullptr) {
    // Must come before the binds: while library is null, load_symbol returns every fallback
    // without a lookup.
    library = UTLoadQualifiedLibrary(library_name());

    // The "_3_4" names are the ICU 3.4 interface; the others are the build's own.
    bind(ucnv_open, "ucnv_open_3_4", fail_ucnv_open);
    bind(ucnv_resetToUnicode, "ucnv_resetToUnicode_3_4", fail_ucnv_resetToUnicode);
    bind(ucnv_resetFromUnicode, "ucnv_resetFromUnicode_3_4", fail_ucnv_resetFromUnicode);
    bind(ucnv_close, "ucnv_close_3_4", fail_ucnv_close);
    bind(ucnv_toUnicode, "ucnv_toUnicode_3_4", fail_ucnv_toUnicode);
    bind(ucnv_fromUnicode, "ucnv_fromUnicode_3_4", fail_ucnv_fromUnicode);
    bind(ucnv_setFallback, "ucnv_setFallback_3_4", fail_ucnv_setFallback);
    bind(ucol_open, "ucol_open_3_4", fail_ucol_open);
    bind(ucol_close, "ucol_close_3_4", fail_ucol_close);
    bind(ucol_setAttribute, "ucol_setAttribute_3_4", fail_ucol_setAttribute);
    bind(ucol_setStrength, "ucol_setStrength_3_4", fail_ucol_setStrength);
    bind(ucol_getSortKeyPrefix, "ucol_getSortKeyPrefix", fail_ucol_getSortKeyPrefix);
    bind(ucol_getSortKeyPrefixSBCS, "ucol_getSortKeyPrefixSBCS", fail_ucol_getSortKeyPrefixSBCS);
    bind(ucol_getSortKeyPrefixUTF8, "ucol_getSortKeyPrefixUTF8", fail_ucol_getSortKeyPrefixUTF8);
    bind(u_isUAlphabetic, "u_isUAlphabetic_3_4", fail_u_isUAlphabetic);
    bind(u_getIntPropertyValue, "u_getIntPropertyValue_3_4", fail_u_getIntPropertyValue);
    bind(u_isWhitespace, "u_isWhitespace_3_4", fail_u_isWhitespace);
    bind(uiter_setUTF8, "uiter_setUTF8_3_4", fail_uiter_setUTF8);
    bind(ucol_strcoll, "ucol_strcoll_3_4", fail_ucol_strcoll);
    bind(ucol_strcoll_sbcs, "ucol_strcoll_sbcs", fail_ucol_strcoll_sbcs);
    bind_optional(ZOR_ucol_strcollUTF8, "ZOR_ucol_strcollUTF8", fail_ZOR_ucol_strcollUTF8);
    bind(ucol_strcollIter, "ucol_strcollIter_3_4", fail_ucol_strcollIter);
    bind(ZOR_strToUpper, "ZOR_strToUpper", fail_ZOR_strToUpper);
    bind(ZOR_strToLower, "ZOR_strToLower", fail_ZOR_strToLower);
    bind(u_strToLower, "u_strToLower_3_4", fail_u_strToLower);
    bind(u_strToUpper, "u_strToUpper_3_4", fail_u_strToUpper);
    bind(uloc_canonicalize, "uloc_canonicalize_3_4", fail_uloc_canonicalize);
    bind(ZORGetICUDataset, "ZORGetICUDataset", fail_ZORGetICUDataset);
    bind(ucnv_setFromUCallBack, "ucnv_setFromUCallBack_3_4", fail_ucnv_setFromUCallBack);
    bind(ucnv_setToUCallBack, "ucnv_setToUCallBack_3_4", fail_ucnv_setToUCallBack);
    bind(u_isUWhiteSpace, "u_isUWhiteSpace_3_4", fail_u_isUWhiteSpace);
    bind(ZOR_ucol_open, "ZOR_ucol_open", fail_ZOR_ucol_open);
    bind(uiter_setFragmentedSBCS, "uiter_setFragmentedSBCS", fail_uiter_setFragmentedSBCS);
    bind(uiter_setFragmentedUTF8Simple, "uiter_setFragmentedUTF8Simple", fail_uiter_setFragmentedUTF8Simple);
}

UTICU::~UTICU() {
    // Null when loading failed, leaving nothing to unload.
    if (library != nullptr) UTUnloadLibrary(library);
}

// Null both when no library is loaded and when the name is absent; load_symbol tells the two apart
// by checking library first.
void* UTICU::find_symbol(const char* name) const {
    return library != nullptr ? UTGetProcAddress(library, name) : nullptr;
}

// With no library the fallback is returned without raising the flag. A loaded library lacking the
// name sets version_mismatch to 1, and nothing shown here clears it, so one absent symbol marks
// the whole object.
void* UTICU::load_symbol(const char* name, void* fallback) {
    if (library == nullptr) return fallback;
    void* address = find_symbol(name);
    if (address != nullptr) return address;
    version_mismatch = 1;
    return fallback;
}
