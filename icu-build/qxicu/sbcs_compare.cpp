// Collation order of two single-byte texts read through a byte-to-UTF-16 map.
#include "entry_points.h"
#include "fragmented_iterator.h"

namespace {

// Texts of up to this many bytes each (the most the collations hand over) are
// mapped to UTF-16 on the stack and ordered by ICU's UTF-16 compare, which is
// faster than its iterator compare; longer ones go through the iterators.
constexpr uint32_t STACK_UNITS = 1024;

// The map's UTF-16 unit of each byte of (text, len), into units.
void map_to_units(const unsigned char* text, uint32_t len, const UChar* map, UChar* units) {
    for (uint32_t i = 0; i < len; ++i) {
        units[i] = map[text[i]];
    }
}

}  // namespace

int32_t ucol_strcoll_sbcs(const UCollator* collator, const ZORUnit* binding_map, const unsigned char* a, uint32_t a_len,
                          const unsigned char* b, uint32_t b_len) {
    const UChar* map = icu_units(binding_map);
    if (collator == nullptr || map == nullptr || (a == nullptr && a_len > 0) || (b == nullptr && b_len > 0)) {
        return -1;
    }
    if (a_len <= STACK_UNITS && b_len <= STACK_UNITS) {
        UChar a_units[STACK_UNITS];
        UChar b_units[STACK_UNITS];
        map_to_units(a, a_len, map, a_units);
        map_to_units(b, b_len, map, b_units);
        return ucol_strcoll(collator, a_units, static_cast<int32_t>(a_len), b_units, static_cast<int32_t>(b_len));
    }
    FragmentedIteratorState a_state = sbcs_text_state(a, a_len, map);
    FragmentedIteratorState b_state = sbcs_text_state(b, b_len, map);
    UCharIterator a_iterator;
    UCharIterator b_iterator;
    attach_iterator(&a_iterator, &a_state);
    attach_iterator(&b_iterator, &b_state);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = ucol_strcollIter(collator, &a_iterator, &b_iterator, &status);
    return U_SUCCESS(status) ? result : -1;
}
