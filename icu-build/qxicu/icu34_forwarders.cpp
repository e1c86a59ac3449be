// The ICU 3.4 entry points whose behaviour ICU 72 keeps unchanged: each one
// forwards to the ICU 72 function of the same name, with the binding's types
// turned into ICU's.
#include "entry_points.h"
#include "fragmented_iterator.h"
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace {

// True when iterator is ICU's UTF-8 iterator (uiter_setUTF8) still at the
// start of its text; stores the text and its length in bytes.
bool fresh_icu_utf8_text(const UCharIterator* iterator, const char** text, int32_t* length) {
    // Built once from an empty text; only its move function is compared below, and that pointer is
    // the same for every iterator set by uiter_setUTF8 whatever its text, so it identifies ICU's
    // UTF-8 iterator.
    static const UCharIterator utf8_iterator = [] {
        UCharIterator reference;
        uiter_setUTF8(&reference, "", 0);
        return reference;
    }();
    // A nonzero start or index means the iterator is no longer at the text's first byte, and a
    // nonzero reservedField means it carries state beyond its index; in either case the bytes at
    // context are not the text still to be read, so the caller falls back to the iterators.
    if (iterator == nullptr || iterator->move != utf8_iterator.move || iterator->start != 0 || iterator->index != 0 ||
        iterator->reservedField != 0) {
        return false;
    }
    *text = static_cast<const char*>(iterator->context);
    *length = iterator->limit;
    return true;
}

// True when the whole UTF-8 text of iterator is at hand: a fresh ICU UTF-8
// iterator, or a fresh fragmented iterator of this build that needs no fill.
bool whole_text_at_hand(const UCharIterator* iterator, const char** text, int32_t* length) {
    // ICU's own iterator is tried first; the fragmented check runs only when that one returns
    // false.
    return fresh_icu_utf8_text(iterator, text, length) || whole_utf8_text(iterator, text, length);
}

}  // namespace

void ucnv_resetToUnicode_3_4(UConverter* converter) { ucnv_resetToUnicode(converter); }

void ucnv_resetFromUnicode_3_4(UConverter* converter) { ucnv_resetFromUnicode(converter); }

void ucnv_toUnicode_3_4(UConverter* converter, ZORUnit** target, const ZORUnit* target_limit, const char** source,
                        const char* source_limit, int32_t* offsets, UBool flush, ZORStatus* status) {
    IcuStatus icu_status(status);
    // ICU advances a UChar* in place, so the binding's pointer is converted into a local one,
    // handed over by address, and the advanced position is written back afterwards so the caller
    // learns how far ICU wrote. A null target stays null all the way through.
    UChar* icu_target = target != nullptr ? icu_units(*target) : nullptr;
    ucnv_toUnicode(converter, target != nullptr ? &icu_target : nullptr, icu_units(target_limit), source, source_limit,
                   offsets, flush, icu_status.get());
    if (target != nullptr) {
        *target = reinterpret_cast<ZORUnit*>(icu_target);
    }
}

void ucnv_fromUnicode_3_4(UConverter* converter, char** target, const char* target_limit, const ZORUnit** source,
                          const ZORUnit* source_limit, int32_t* offsets, UBool flush, ZORStatus* status) {
    IcuStatus icu_status(status);
    // Same round trip as for the target above, here for the UTF-16 source that ICU consumes.
    const UChar* icu_source = source != nullptr ? icu_units(*source) : nullptr;
    ucnv_fromUnicode(converter, target, target_limit, source != nullptr ? &icu_source : nullptr,
                     icu_units(source_limit), offsets, flush, icu_status.get());
    if (source != nullptr) {
        *source = reinterpret_cast<const ZORUnit*>(icu_source);
    }
}

void ucnv_setFallback_3_4(UConverter* converter, UBool use_fallback) { ucnv_setFallback(converter, use_fallback); }

UCollator* ucol_open_3_4(const char* locale, ZORStatus* status) {
    IcuStatus icu_status(status);
    return ucol_open(locale, icu_status.get());
}

void ucol_close_3_4(UCollator* collator) { ucol_close(collator); }

void ucol_setAttribute_3_4(UCollator* collator, ZOREnumValue attribute, ZOREnumValue value, ZORStatus* status) {
    IcuStatus icu_status(status);
    // The binding's enum values are cast straight to ICU's enums, so their numbering must match
    // ICU's.
    ucol_setAttribute(collator, static_cast<UColAttribute>(attribute), static_cast<UColAttributeValue>(value),
                      icu_status.get());
}

void ucol_setStrength_3_4(UCollator* collator, ZOREnumValue strength) {
    ucol_setStrength(collator, static_cast<UCollationStrength>(strength));
}

int32_t ucol_strcoll_3_4(const UCollator* collator, const ZORUnit* a, int32_t a_len, const ZORUnit* b, int32_t b_len) {
    // The lengths pass through unchanged; ICU reads -1 as a NUL-terminated string.
    return ucol_strcoll(collator, icu_units(a), a_len, icu_units(b), b_len);
}

int32_t ucol_strcollIter_3_4(const UCollator* collator, UCharIterator* a, UCharIterator* b, ZORStatus* status) {
    IcuStatus icu_status(status);
    // Two UTF-8 texts wholly at hand take ICU's UTF-8 compare, which gives the
    // same order faster than going through the iterators.
    const char* a_text = nullptr;
    const char* b_text = nullptr;
    int32_t a_length = 0;
    int32_t b_length = 0;
    // Both sides must qualify. For example, a from uiter_setUTF8 at its start and b a fragmented
    // iterator with every byte at hand take the UTF-8 compare; if b still needs its fill callback,
    // both go through ucol_strcollIter. A null collator also takes the iterator path.
    if (collator != nullptr && whole_text_at_hand(a, &a_text, &a_length) && whole_text_at_hand(b, &b_text, &b_length)) {
        // Both iterators are at index 0, so these bytes are exactly the text they would yield.
        return ucol_strcollUTF8(collator, a_text, a_length, b_text, b_length, icu_status.get());
    }
    return ucol_strcollIter(collator, a, b, icu_status.get());
}

UBool u_isUAlphabetic_3_4(UChar32 c) { return u_isUAlphabetic(c); }

int32_t u_getIntPropertyValue_3_4(UChar32 c, ZOREnumValue property) {
    return u_getIntPropertyValue(c, static_cast<UProperty>(property));
}

UBool u_isWhitespace_3_4(UChar32 c) { return u_isWhitespace(c); }

UBool u_isUWhiteSpace_3_4(UChar32 c) { return u_isUWhiteSpace(c); }

void uiter_setUTF8_3_4(UCharIterator* iterator, const char* text, int32_t length) {
    uiter_setUTF8(iterator, text, length);
}

int32_t u_strToLower_3_4(ZORUnit* dest, int32_t dest_capacity, const ZORUnit* src, int32_t src_length,
                         const char* locale, ZORStatus* status) {
    IcuStatus icu_status(status);
    // ICU returns the full result length even when it exceeds dest_capacity, signalling
    // U_BUFFER_OVERFLOW_ERROR, so callers can retry with a larger buffer.
    return u_strToLower(icu_units(dest), dest_capacity, icu_units(src), src_length, locale, icu_status.get());
}

int32_t u_strToUpper_3_4(ZORUnit* dest, int32_t dest_capacity, const ZORUnit* src, int32_t src_length,
                         const char* locale, ZORStatus* status) {
    IcuStatus icu_status(status);
    return u_strToUpper(icu_units(dest), dest_capacity, icu_units(src), src_length, locale, icu_status.get());
}

int32_t uloc_canonicalize_3_4(const char* locale, char* name, int32_t name_capacity, ZORStatus* status) {
    IcuStatus icu_status(status);
    // As with the case mappings, the return value is the full canonical length, which may exceed
    // name_capacity.
    return uloc_canonicalize(locale, name, name_capacity, icu_status.get());
}
