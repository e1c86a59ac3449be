// ICUCollation: the comparisons. ICU orders the visible bytes (at most 1024
// of each text); when it finds them equal, lengths and bytes decide.
#include <algorithm>
#include <cstring>

#include "collate_icu/icu_collation.h"
#include "collate_icu/icu_fragmented_string.h"
#include "collate_icu/stream_read_full.h"
#include "core/buffer_sizes.h"
#include "core/utassert.h"
#include "runtime_locale/uticu.h"

namespace {

constexpr const char* ASSERTION_SOURCE = "utils/etc/icu_collation";
constexpr int STRCOLL_ASSERTION_LINE = 599;

}  // namespace

// Gives how many leading bytes ICU may see: the whole text up to 1024 bytes, else 1024 cut back to
// a character boundary. With a multibyte charset, a 3-byte character starting at 1022 would end at
// 1025, past the mark, so 1022 is returned; a character ending exactly at 1024 keeps all 1024.
unsigned ICUCollation::trimmed_prefix_len(const unsigned char* text, unsigned len) const {
    if (len <= ICU_COLLATION_VISIBLE_SIZE) {
        return len;
    }
    if (charset->max_bytes_per_char <= 1) {
        return ICU_COLLATION_VISIBLE_SIZE;
    }
    const unsigned char* mark = text + ICU_COLLATION_VISIBLE_SIZE;
    const unsigned char* last = prev_character(text, mark);
    if (last + character_length(*last) <= mark) {
        return ICU_COLLATION_VISIBLE_SIZE;
    }
    // The character that straddles the mark is left out.
    return static_cast<unsigned>(last - text);
}

// The tie-break for texts whose visible bytes ICU found equal. Two texts of at most 1024 bytes are
// equal, and a longer text follows a short one. Two long texts are ordered by their bytes and then
// by length, giving -1, 0 or 1.
int ICUCollation::binary_compare(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) {
    if (a_len <= ICU_COLLATION_VISIBLE_SIZE) {
        return b_len > ICU_COLLATION_VISIBLE_SIZE ? -1 : 0;
    }
    if (b_len <= ICU_COLLATION_VISIBLE_SIZE) {
        return 1;
    }
    const int order = std::memcmp(a, b, std::min(a_len, b_len));
    if (order != 0) {
        return order < 0 ? -1 : 1;
    }
    // When the shared bytes are equal, the shorter text comes first, e.g. 1500 bytes before 2000.
    return a_len < b_len ? -1 : (a_len > b_len ? 1 : 0);
}

int ICUCollation::do_contig_sbcs_compare(const unsigned char* a, unsigned a_len, const unsigned char* b,
                                         unsigned b_len) const {
    // Only the trimmed visible prefixes go to ICU; the full lengths are kept for the tie-break
    // below.
    const int order =
        icu->ucol_strcoll_sbcs(collator, sbcs_map, a, trimmed_prefix_len(a, a_len), b, trimmed_prefix_len(b, b_len));
    return order != 0 ? order : binary_compare(a, a_len, b, b_len);
}

int ICUCollation::do_contig_utf8_compare(const unsigned char* a, unsigned a_len, const unsigned char* b,
                                         unsigned b_len) const {
    const unsigned a_visible = trimmed_prefix_len(a, a_len);
    const unsigned b_visible = trimmed_prefix_len(b, b_len);
    UErrorCode status = U_ZERO_ERROR;
    int order = icu->ZOR_ucol_strcollUTF8(collator, reinterpret_cast<const char*>(a), static_cast<int32_t>(a_visible),
                                          reinterpret_cast<const char*>(b), static_cast<int32_t>(b_visible), &status);
    // A missing resource sends the comparison through character iterators over the same prefixes.
    // Other errors raise the assertion, while warnings, which are negative, pass.
    if (status == U_MISSING_RESOURCE_ERROR) {
        order = collate_utf8_iterators(a, a_visible, b, b_visible);
    } else if (status > U_ZERO_ERROR) {
        UT_AssertStrFn("strcollIter failed", ASSERTION_SOURCE, STRCOLL_ASSERTION_LINE);
    }
    return order != 0 ? order : binary_compare(a, a_len, b, b_len);
}

int ICUCollation::collate_utf8_iterators(const unsigned char* a, unsigned a_len, const unsigned char* b,
                                         unsigned b_len) const {
    // The set-up fills the whole iterator; without an ICU build it fills
    // nothing, and the missing operations tell collate_iterators so.
    UCharIterator a_iterator;
    UCharIterator b_iterator;
    a_iterator.move = b_iterator.move = nullptr;
    icu->uiter_setUTF8(&a_iterator, reinterpret_cast<const char*>(a), static_cast<int32_t>(a_len));
    icu->uiter_setUTF8(&b_iterator, reinterpret_cast<const char*>(b), static_cast<int32_t>(b_len));
    return collate_iterators(&a_iterator, &b_iterator);
}

int ICUCollation::collate_iterators(UCharIterator* a, UCharIterator* b) const {
    UErrorCode status = U_ZERO_ERROR;
    int order = 0;
    // A missing operation means the iterator set-up filled nothing. The status set here then
    // raises the assertion below, and the result is 0.
    if (collator == nullptr || a->move == nullptr || b->move == nullptr) {
        // No collator or no iterator: ICU cannot compare at all.
        status = U_MISSING_RESOURCE_ERROR;
    } else {
        order = icu->ucol_strcollIter(collator, a, b, &status);
    }
    if (status > U_ZERO_ERROR) {
        UT_AssertStrFn("strcollIter failed", ASSERTION_SOURCE, STRCOLL_ASSERTION_LINE);
    }
    return order;
}

// The charset map picks the path: single-byte texts go to the SBCS binding, and all others are
// collated as UTF-8.
int ICUCollation::trancmp(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const {
    return sbcs_map != nullptr ? do_contig_sbcs_compare(a, a_len, b, b_len)
                               : do_contig_utf8_compare(a, a_len, b, b_len);
}

int ICUCollation::trancmp(const unsigned char* a, const unsigned char* b) const {
    return trancmp(a, static_cast<unsigned>(std::strlen(reinterpret_cast<const char*>(a))), b,
                   static_cast<unsigned>(std::strlen(reinterpret_cast<const char*>(b))));
}

int ICUCollation::tranncmp(const unsigned char* a, const unsigned char* b, unsigned n) const {
    // Neither text is read past n bytes or past its NUL.
    return trancmp(a, static_cast<unsigned>(strnlen(reinterpret_cast<const char*>(a), n)), b,
                   static_cast<unsigned>(strnlen(reinterpret_cast<const char*>(b), n)));
}

int ICUCollation::trancmp(UTBufferedIStream& a, unsigned a_len, UTBufferedIStream& b, unsigned b_len) const {
    // The single-byte contiguous path is taken only when each window holds its whole text;
    // text_in_window may refill a window. Otherwise, and always for UTF-8, each text is wrapped in
    // a fragmented string that reads it piece by piece.
    if (sbcs_map != nullptr && text_in_window(a, a_len) == a_len && text_in_window(b, b_len) == b_len) {
        return do_contig_sbcs_compare(a.cursor, a_len, b.cursor, b_len);
    }
    ICUFragmentedString a_string(this, a, a_len);
    ICUFragmentedString b_string(this, b, b_len);
    return a_string.Compare(b_string);
}

// Both texts run to the end of their streams.
int ICUCollation::trancmp(UTIStream& a, UTIStream& b) const {
    ICUFragmentedString a_string(this, a);
    ICUFragmentedString b_string(this, b);
    return a_string.Compare(b_string);
}
