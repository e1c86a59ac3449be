// The locale object's life: detection and the ICU binding at construction,
// init, fini and destruction.
#include <cstdlib>
#include <new>

#include "locale/uticu.h"
#include "locale/utlocale.h"

namespace {

// Every bit is set, so match_label accepts a label of any kind.
constexpr uint32_t ANY_LABEL_KIND = 0xFFFFFFFFu;

// The build's data set answer from which ICU counts as usable.
constexpr an_icu_dataset USABLE_ICU_DATASET = 2;

}  // namespace

// All pointers start null, so the free and release steps see an empty state if they run before
// anything is allocated.
UTLocale::UTLocale()
    : mutex{},
      os_charset(nullptr),
      os_charset_no_env(nullptr),
      us_ascii_charset(nullptr),
      utf16be_charset(nullptr),
      utf16le_charset(nullptr),
      utf8_charset(nullptr),
      cesu8_charset(nullptr),
      os_language(nullptr),
      english_language(nullptr),
      conversion_tables{},
      sbcs_to_utf16_maps(nullptr),
      icu(nullptr) {
    // The lock is held through detection, so init or fini called on this object from another
    // thread waits until the fields are filled.
    LwpMutexLock hold(&mutex);
    detect_and_bind();
}

// fini takes the lock and frees the maps, the conversion tables and the ICU binding.
UTLocale::~UTLocale() { fini(); }

void UTLocale::init() {
    LwpMutexLock hold(&mutex);
    // Caches are dropped before the binding is released and detection reruns; the SBCS maps are
    // kept, and only fini frees them.
    free_conversion_tables();
    release_binding();
    detect_and_bind();
}

void UTLocale::fini() {
    // The detected row pointers are left as they are; only owned memory is released.
    LwpMutexLock hold(&mutex);
    free_sbcs_maps();
    free_conversion_tables();
    release_binding();
}

void UTLocale::detect_and_bind() {
    // With nothrow, a failed allocation leaves icu null, and ICUIsSupported and ICUVersionMismatch
    // then report 0.
    icu = new (std::nothrow) UTICU();
    os_charset = FindOSCharset(1);
    os_charset_no_env = FindOSCharset(0);
    us_ascii_charset = GetCharsetInfoFromLabel("US-ASCII", ANY_LABEL_KIND);
    utf16be_charset = GetCharsetInfoFromLabel("UTF-16BE", ANY_LABEL_KIND);
    utf16le_charset = GetCharsetInfoFromLabel("UTF-16LE", ANY_LABEL_KIND);
    utf8_charset = GetCharsetInfoFromLabel("UTF-8", ANY_LABEL_KIND);
    cesu8_charset = GetCharsetInfoFromLabel("CESU-8", ANY_LABEL_KIND);
    os_language = FindOSLanguage(1);
    english_language = GetLanguageInfoFromLabel("en");
}

void UTLocale::release_binding() {
    // Nulling after delete lets fini follow init, or run twice, without deleting the same binding
    // again.
    delete icu;
    icu = nullptr;
}

void UTLocale::free_sbcs_maps() {
    if (sbcs_to_utf16_maps == nullptr) return;
    for (unsigned id = 0; id < CHARSET_ID_LIMIT; ++id) {
        const unsigned short* map = sbcs_to_utf16_maps[id];
        // The unavailable marker is shared and not allocated, so only the other non-null entries
        // are freed.
        if (map != nullptr && map != sbcs_map_unavailable()) std::free(const_cast<unsigned short*>(map));
    }
    std::free(static_cast<void*>(sbcs_to_utf16_maps));
    sbcs_to_utf16_maps = nullptr;
}

uint32_t UTLocale::ICUVersionMismatch() const { return icu != nullptr ? icu->version_mismatch : 0; }

unsigned UTLocale::ICUIsSupported() const {
    if (icu == nullptr || icu->version_mismatch) return 0;
    // A dataset answer of 2 or more counts as usable; for example, 1 gives 0.
    return icu->ZORGetICUDataset() >= USABLE_ICU_DATASET ? 1 : 0;
}
