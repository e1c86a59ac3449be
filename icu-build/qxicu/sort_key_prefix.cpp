// Sort-key prefixes: the first bytes of a text's ICU sort key, for UTF-16,
// single-byte and UTF-8 text. Single-byte and UTF-8 text is turned into
// UTF-16 first (an ill-formed UTF-8 sequence into U+FFFD, as the fragmented
// iterators and ICU's UTF-8 compare read it), so that every form gives the
// key ICU's compare orders by.
#include "entry_points.h"
#include "utf8_to_utf16.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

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

// UTF-16 units kept on the stack for a text's UTF-16 form (texts up to this
// many bytes, the most the collations hand over); longer texts use the heap.
constexpr uint32_t STACK_UNITS = 1024;

// Room for the UTF-16 form of a text, and the units past it the UTF-8
// decoder may overwrite.
class UnitRoom {
public:
    // Room for `units` units; NULL when memory runs out.
    UChar* get(uint32_t units) {
        if (units <= STACK_UNITS) {
            return stack_;
        }
        heap_.reset(static_cast<UChar*>(std::malloc((size_t{units} + UTF8_TO_UTF16_SLACK_UNITS) * sizeof(UChar))));
        return heap_.get();
    }

private:
    struct Free {
        void operator()(UChar* units) const { std::free(units); }
    };
    UChar stack_[STACK_UNITS + UTF8_TO_UTF16_SLACK_UNITS];
    std::unique_ptr<UChar, Free> heap_;
};

// The first key_size bytes of ICU's sort key of the units, without the
// terminator the full key ends with. The key is cut at key_size; bytes after
// the count may have been overwritten (the terminator, when it fitted).
int32_t key_prefix(const UCollator* collator, const UChar* units, int32_t length, uint8_t* key, uint32_t key_size,
                   UErrorCode* status) {
    const int32_t capacity = static_cast<int32_t>(std::min<uint32_t>(key_size, INT32_MAX));
    const int32_t full = ucol_getSortKey(collator, units, length, key, capacity);
    if (full <= 0) {
        *status = U_INTERNAL_PROGRAM_ERROR;
        return 0;
    }
    return std::min(full - 1, capacity);
}

}  // namespace

int32_t ucol_getSortKeyPrefix(const UCollator* collator, const ZORUnit* text, uint32_t len, uint8_t* key,
                              uint32_t key_size, UBool complete, ZORStatus* binding_status) {
    IcuStatus icu_status(binding_status);
    UErrorCode* status = icu_status.get();
    if (!key_wanted(collator, text, len, key, key_size, complete, status)) {
        return 0;
    }
    return key_prefix(collator, icu_units(text), static_cast<int32_t>(len), key, key_size, status);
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
    UnitRoom room;
    UChar* units = room.get(len);
    if (units == nullptr) {
        *status = U_MEMORY_ALLOCATION_ERROR;
        return 0;
    }
    for (uint32_t i = 0; i < len; ++i) {
        units[i] = map[text[i]];
    }
    return key_prefix(collator, units, static_cast<int32_t>(len), key, key_size, status);
}

int32_t ucol_getSortKeyPrefixUTF8(const UCollator* collator, const unsigned char* text, uint32_t len, uint8_t* key,
                                  uint32_t key_size, UBool complete, ZORStatus* binding_status) {
    IcuStatus icu_status(binding_status);
    UErrorCode* status = icu_status.get();
    if (!key_wanted(collator, text, len, key, key_size, complete, status)) {
        return 0;
    }
    // A UTF-8 text never needs more UTF-16 units than it has bytes.
    UnitRoom room;
    UChar* units = room.get(len);
    if (units == nullptr) {
        *status = U_MEMORY_ALLOCATION_ERROR;
        return 0;
    }
    const int32_t length = utf8_to_utf16(text, static_cast<int32_t>(len), units);
    return key_prefix(collator, units, length, key, key_size, status);
}
