// Collation order of two single-byte texts read through a byte-to-UTF-16 map.
#include "entry_points.h"
#include "fragmented_iterator.h"

int32_t ucol_strcoll_sbcs(const UCollator* collator, const ZORUnit* binding_map, const unsigned char* a, uint32_t a_len,
                          const unsigned char* b, uint32_t b_len) {
    const UChar* map = icu_units(binding_map);
    if (collator == nullptr || map == nullptr || (a == nullptr && a_len > 0) || (b == nullptr && b_len > 0)) {
        return -1;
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
