// Sort-key prefixes: the first bytes of a text's ICU sort key, for UTF-16,
// single-byte and UTF-8 text.
#include "entry_points.h"
#include "fragmented_iterator.h"
#include <algorithm>
#include <climits>

namespace {

// Checks the arguments common to the three forms. False (with *status set
// when it was clear) when no key is to be computed.
bool key_wanted(const UCollator* collator, const void* text, uint32_t len, const uint8_t* key, uint32_t key_size,
                UBool complete, UErrorCode* status) {
    if (status == nullptr || U_FAILURE(*status)) {
        return false;
    }
    if (collator == nullptr || (text == nullptr && len > 0) || (key == nullptr && key_size > 0) || len > INT32_MAX) {
        *status = U_ILLEGAL_ARGUMENT_ERROR;
        return false;
    }
    if (key_size == 0) {
        return false;
    }
    // A key of part of a text may differ from the whole text's key at any byte
    // (contractions, the level separators, the lengths of every level), so
    // bytes that may be followed by more never suffice.
    if (!complete) {
        *status = U_INDEX_OUTOFBOUNDS_ERROR;
        return false;
    }
    return true;
}

// The first key_size bytes of the sort key of the iterator's text, without
// the terminator ICU's full keys end with.
int32_t key_prefix(const UCollator* collator, UCharIterator* text, uint8_t* key, uint32_t key_size,
                   UErrorCode* status) {
    uint32_t key_state[2] = {0, 0};
    int32_t count = static_cast<int32_t>(std::min<uint32_t>(key_size, INT32_MAX));
    int32_t written = ucol_nextSortKeyPart(collator, text, key_state, key, count, status);
    return U_SUCCESS(*status) ? written : 0;
}

}  // namespace

int32_t ucol_getSortKeyPrefix(const UCollator* collator, const ZORUnit* text, uint32_t len, uint8_t* key,
                              uint32_t key_size, UBool complete, ZORStatus* binding_status) {
    IcuStatus icu_status(binding_status);
    UErrorCode* status = icu_status.get();
    if (!key_wanted(collator, text, len, key, key_size, complete, status)) {
        return 0;
    }
    UCharIterator iterator;
    uiter_setString(&iterator, icu_units(text), static_cast<int32_t>(len));
    return key_prefix(collator, &iterator, key, key_size, status);
}

int32_t ucol_getSortKeyPrefixSBCS(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                  uint32_t key_size, const ZORUnit* binding_map, UBool complete,
                                  ZORStatus* binding_status) {
    IcuStatus icu_status(binding_status);
    UErrorCode* status = icu_status.get();
    const UChar* map = icu_units(binding_map);
    if (map == nullptr && status != nullptr && U_SUCCESS(*status)) {
        *status = U_ILLEGAL_ARGUMENT_ERROR;
    }
    if (!key_wanted(collator, text, len, key, key_size, complete, status)) {
        return 0;
    }
    FragmentedIteratorState text_state = sbcs_text_state(text, len, map);
    UCharIterator iterator;
    attach_iterator(&iterator, &text_state);
    return key_prefix(collator, &iterator, key, key_size, status);
}

int32_t ucol_getSortKeyPrefixUTF8(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                  uint32_t key_size, UBool complete, ZORStatus* binding_status) {
    IcuStatus icu_status(binding_status);
    UErrorCode* status = icu_status.get();
    if (!key_wanted(collator, text, len, key, key_size, complete, status)) {
        return 0;
    }
    UCharIterator iterator;
    uiter_setUTF8(&iterator, reinterpret_cast<const char*>(text), static_cast<int32_t>(len));
    return key_prefix(collator, &iterator, key, key_size, status);
}
