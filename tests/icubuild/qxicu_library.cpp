/*
 * Loads an ICU build as a shared library with dlopen and resolves its entry points by name into an
 * Entries table of function pointers. Each of the three accessors owns a static table, bound on
 * its first call, so every later call returns the same table or the same null. Binding stops at
 * the first name the library lacks, and the accessor then gives null; only the block-size entry is
 * optional. A fragmented iterator is released through the table its context points to, and the
 * Latin-1 map is built once and shared.
 */
#include "qxicu_library.h"
#include <dlfcn.h>
#include "support/build_bin.h"

namespace qxicu {

namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& slot) {
    // dlsym gives null for a name the library does not export, and that null is what the caller
    // checks.
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

bool bind_all(void* library, Entries& e) {
    // The && chain stops at the first missing name, so later slots stay unbound and the caller
    // drops the whole table.
    return bind(library, "ucnv_open_3_4", e.ucnv_open) && bind(library, "ucnv_close_3_4", e.ucnv_close) &&
           bind(library, "ucnv_resetFromUnicode_3_4", e.ucnv_resetFromUnicode) &&
           bind(library, "ucnv_fromUnicode_3_4", e.ucnv_fromUnicode) &&
           bind(library, "ucnv_setFromUCallBack_3_4", e.ucnv_setFromUCallBack) &&
           bind(library, "ucol_open_3_4", e.ucol_open) && bind(library, "ucol_close_3_4", e.ucol_close) &&
           bind(library, "ucol_setStrength_3_4", e.ucol_setStrength) &&
           bind(library, "ucol_strcoll_3_4", e.ucol_strcoll) &&
           bind(library, "ucol_strcollIter_3_4", e.ucol_strcollIter) &&
           bind(library, "uiter_setUTF8_3_4", e.uiter_setUTF8) && bind(library, "ZOR_ucol_open", e.ZOR_ucol_open) &&
           bind(library, "ZOR_ucol_strcollUTF8", e.ZOR_ucol_strcollUTF8) &&
           bind(library, "ucol_strcoll_sbcs", e.ucol_strcoll_sbcs) &&
           bind(library, "ucol_getSortKeyPrefixSBCS", e.ucol_getSortKeyPrefixSBCS) &&
           bind(library, "ucol_getSortKeyPrefixUTF8", e.ucol_getSortKeyPrefixUTF8) &&
           bind(library, "ucol_getSortKeyPrefix", e.ucol_getSortKeyPrefix) &&
           bind(library, "uiter_setFragmentedSBCS", e.uiter_setFragmentedSBCS) &&
           bind(library, "uiter_setFragmentedUTF8Simple", e.uiter_setFragmentedUTF8Simple) &&
           bind(library, "ZOR_strToUpper", e.ZOR_strToUpper) && bind(library, "ZOR_strToLower", e.ZOR_strToLower) &&
           bind(library, "ZORGetICUDataset", e.ZORGetICUDataset);
}

// The entries of the ICU build at path, bound into `loaded`; NULL when the
// library or one of the entries is missing.
const Entries* load_entries(const std::string& path, Entries& loaded) {
    // An empty path yields no library without calling dlopen. RTLD_NOW resolves every symbol at
    // load, so a missing dependency fails here, not at a later call.
    void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr || !bind_all(library, loaded)) {
        return nullptr;
    }
    // The result is ignored because only the test builds export this name; in the ICU build the
    // slot stays null.
    bind(library, "qxicu_utf8_block_bytes", loaded.qxicu_utf8_block_bytes);
    return &loaded;
}

}  // namespace

const Entries* entries() {
    static Entries bound;
    // A function-local static is initialised once, even across threads, so a failed load is not
    // retried and keeps returning null.
    static const Entries* loaded = load_entries(build_bin_file("libqxicu17_r.so"), bound);
    return loaded;
}

const Entries* blocks_of_16_entries() {
    static Entries bound;
    static const Entries* loaded = load_entries(KORVA_ICU_FIXTURES_DIR "/icu-blocks-of-16/libqxicu17_r.so", bound);
    return loaded;
}

const Entries* by_character_entries() {
    static Entries bound;
    static const Entries* loaded = load_entries(KORVA_ICU_FIXTURES_DIR "/icu-blocks-of-0/libqxicu17_r.so", bound);
    return loaded;
}

void release_fragmented(UCharIterator* iterator) {
    // The iterator's first word points to a table of release functions, and the third entry does
    // the release.
    auto table = static_cast<const IteratorRelease*>(iterator->context);
    table[2](iterator, 0);
}

const UChar* latin1_map() {
    // The lambda runs once. units has static storage, so the returned pointer stays valid; byte
    // 0xE9 maps to U+00E9.
    static const auto map = [] {
        static UChar units[256];
        for (int byte = 0; byte < 256; ++byte) {
            units[byte] = static_cast<UChar>(byte);
        }
        return units;
    }();
    return map;
}

}  // namespace qxicu
