/*
 * Fills the shared character table once and steps backward by one character through text that may
 * be multibyte.
 */
#include "files/lschrfns.h"

#include <cctype>

constinit LS_CharFunctions LSCharFunctions;

void LS_CharFunctions::init() {
    if (initialized) {
        return;
    }
    for (unsigned c = 0; c < 256; ++c) {
        // Every byte gets length 1 here, so the table that init builds always steps one byte at a
        // time.
        uint32_t value = 1u << LENGTH_SHIFT;
        if (isalpha(static_cast<int>(c))) {
            // Masking keeps each case form inside its own 8-bit field.
            uint32_t upper = static_cast<uint32_t>(toupper(static_cast<int>(c))) & UPPER_MASK;
            uint32_t lower = static_cast<uint32_t>(tolower(static_cast<int>(c))) & UPPER_MASK;
            value |= upper | (lower << LOWER_SHIFT);
        }
        entry[c] = value;
    }
    initialized = 1;
}

unsigned char* LS_CharFunctions::prevChar(const unsigned char* start, const unsigned char* p) const {
    if (p <= start) {
        return const_cast<unsigned char*>(start);
    }
    if (!multibyte) {
        return const_cast<unsigned char*>(p - 1);
    }
    const unsigned char* previous = start;
    // Multibyte text is walked forward because a lead byte cannot be found by looking backward.
    // char_length never returns 0, so the loop ends.
    for (const unsigned char* q = start; q < p; q += char_length(*q)) {
        previous = q;
    }
    return const_cast<unsigned char*>(previous);
}
