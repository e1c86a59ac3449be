// Listing order of collation rows.
#include "locale/zorcollationiterator.h"

#include <cstdint>

#include "core/stricmp.h"
#include "locale/collation_info.h"
#include "platform/ascii.h"

namespace {

// The decimal number at the start of text, held at UINT32_MAX when larger.
uint32_t leading_number(const char* text) {
    uint32_t value = 0;
    for (; is_ascii_digit(static_cast<unsigned char>(*text)); ++text) {
        const uint32_t digit = static_cast<uint32_t>(*text - '0');
        // The test runs before multiplying: with value 429496729 and digit 6, (UINT32_MAX - 6) /
        // 10 is 429496728, so the value saturates instead of wrapping, and it stays at UINT32_MAX.
        value = value > (UINT32_MAX - digit) / 10 ? UINT32_MAX : value * 10 + digit;
    }
    return value;
}

template <typename T>
int sign_of_difference(T a, T b) {
    // Comparing instead of subtracting avoids overflow on wide or unsigned values.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// stricmp may return any magnitude; this clamps it to -1, 0 or 1.
int sign_of(int value) { return sign_of_difference(value, 0); }

}  // namespace

int ZORCollationIterator::compare_collations(const void* a, const void* b) {
    // qsort passes pointers to the array elements, and each element is itself a pointer to a row.
    const CollationInfo* first = *static_cast<const CollationInfo* const*>(a);
    const CollationInfo* second = *static_cast<const CollationInfo* const*>(b);
    if (first->listing_flag != second->listing_flag) {
        return sign_of_difference(first->listing_flag, second->listing_flag);
    }
    const bool first_numeric = is_ascii_digit(static_cast<unsigned char>(first->label[0]));
    const bool second_numeric = is_ascii_digit(static_cast<unsigned char>(second->label[0]));
    if (first_numeric && second_numeric) {
        // "2X" sorts before "10A" because 2 < 10, though stricmp alone would put "10A" first;
        // equal numbers, as in "850A" and "850B", fall back to stricmp.
        const int by_number = sign_of_difference(leading_number(first->label), leading_number(second->label));
        return by_number != 0 ? by_number : sign_of(stricmp(first->label, second->label));
    }
    // Numeric labels come first.
    if (first_numeric != second_numeric) return first_numeric ? -1 : 1;
    return sign_of(stricmp(first->label, second->label));
}
