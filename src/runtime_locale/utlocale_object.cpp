// The locale object's life: detection and the ICU binding at construction,
// init, fini and destruction.
#include <cstdlib>
#include <new>

#include "runtime_locale/uticu.h"
#include "runtime_locale/utlocale.h"

namespace {

// The build's data set answer from which ICU counts as usable.
constexpr an_icu_dataset USABLE_ICU_DATASET = 2;

}  // namespace

// The binding is made under the object's mutex, as init does.
UTLocale::UTLocale() : mutex{}, conversion_tables{}, sbcs_to_utf16_maps(nullptr), icu(nullptr) {
    LwpMutexLock hold(&mutex);
    detect_and_bind();
}

UTLocale::~UTLocale() { fini(); }

// Drops the byte tables and rebinds ICU, but keeps the UTF-16 maps, since other threads may read
// them without the lock.
void UTLocale::init() {
    LwpMutexLock hold(&mutex);
    free_conversion_tables();
    release_binding();
    detect_and_bind();
}

// Frees all three caches and the binding; the destructor comes here too.
void UTLocale::fini() {
    LwpMutexLock hold(&mutex);
    free_sbcs_maps();
    free_conversion_tables();
    release_binding();
}

void UTLocale::detect_and_bind() {
    // With nothrow new, icu can be null, and the ICU queries below answer 0 in that case.
    icu = new (std::nothrow) UTICU();
    detect();
}

void UTLocale::release_binding() {
    delete icu;
    icu = nullptr;
}

void UTLocale::free_sbcs_maps() {
    if (sbcs_to_utf16_maps == nullptr) return;
    for (unsigned id = 0; id < CHARSET_ID_LIMIT; ++id) {
        const unsigned short* map = sbcs_to_utf16_maps[id];
        // The unavailable marker was never allocated by build_sbcs_map, so it is skipped.
        if (map != nullptr && map != sbcs_map_unavailable()) std::free(const_cast<unsigned short*>(map));
    }
    std::free(static_cast<void*>(sbcs_to_utf16_maps));
    sbcs_to_utf16_maps = nullptr;
}

uint32_t UTLocale::ICUVersionMismatch() const { return icu != nullptr ? icu->version_mismatch : 0; }

unsigned UTLocale::ICUIsSupported() const {
    if (icu == nullptr || icu->version_mismatch) return 0;
    // Needs a binding, no version mismatch and a dataset answer of at least 2.
    return icu->ZORGetICUDataset() >= USABLE_ICU_DATASET ? 1 : 0;
}
