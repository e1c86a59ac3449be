// ICUCollation: character-wise comparison and prefixes, and the two hashes,
// all built on the comparisons and sort keys.
#include <algorithm>

#include "collate_icu/icu_collation.h"
#include "core/buffer_sizes.h"

namespace {

// The bytes of the first character of [text, end), cut at end; 0 when text is
// at or beyond end.
unsigned first_character_bytes(const ICUCollation& collation, const unsigned char* text, const unsigned char* end) {
    if (text >= end) {
        return 0;
    }
    return std::min(static_cast<unsigned>(end - text), collation.character_length(*text));
}

}  // namespace

int ICUCollation::compare_character(const unsigned char* a, const unsigned char* a_end, const unsigned char** a_next,
                                    const unsigned char* b, const unsigned char* b_end,
                                    const unsigned char** b_next) const {
    const unsigned a_bytes = first_character_bytes(*this, a, a_end);
    const unsigned b_bytes = first_character_bytes(*this, b, b_end);
    if (a_next != nullptr) {
        *a_next = a + a_bytes;
    }
    if (b_next != nullptr) {
        *b_next = b + b_bytes;
    }
    return trancmp(a, a_bytes, b, b_bytes);
}

unsigned ICUCollation::is_prefix(const unsigned char* p, const unsigned char* p_end, const unsigned char* s,
                                 const unsigned char* s_end, const unsigned char** rest) const {
    if (p > p_end || (p < p_end && s >= s_end)) {
        return 0;
    }
    while (p < p_end) {
        if (compare_character(p, p_end, &p, s, s_end, &s) != 0) {
            return 0;
        }
        if (p < p_end && s >= s_end) {
            return 0;
        }
    }
    if (rest != nullptr) {
        *rest = s;
    }
    return 1;
}

double ICUCollation::hist_hash(const unsigned char* text, unsigned len, uint32_t, unsigned width) const {
    if (len == 0) {
        return 0.0;
    }
    unsigned char key[ICU_HIST_HASH_KEY_SIZE];
    const unsigned k = sortkey_prefix(key, sizeof key, text, len);
    const unsigned used = std::min(k, width);
    double value = 0.0;
    for (unsigned i = 0; i < used; ++i) {
        value = value * 256 + key[i];
    }
    for (unsigned i = used; i < width; ++i) {
        value *= 256;
    }
    return value;
}

void ICUCollation::hist_unhash(double, unsigned char* out, unsigned, unsigned, unsigned) const {
    // The number cannot be turned back into text: an empty text.
    out[0] = 0;
}

uint32_t ICUCollation::id_hash(const unsigned char* text, unsigned len) const {
    unsigned char key[ICU_ID_HASH_KEY_SIZE];
    const unsigned k = sortkey_prefix(key, sizeof key, text, len);
    // Only written key bytes are read; a position past the key counts as 0.
    auto key_byte = [&key, k](unsigned i) -> uint32_t { return i < k ? key[i] : 0u; };
    uint32_t hash = k;
    const unsigned n = std::min((k + 1) / 2, 8u);
    for (unsigned i = 0; i < n; ++i) {
        hash = (hash * 31) ^ key_byte(i);
        hash = (hash * 31) ^ key_byte(n - i);
    }
    return hash;
}
