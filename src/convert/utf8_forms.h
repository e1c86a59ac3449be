// The one lax decoder and the one encoder of UTF-8 sequences, shared by the
// UTF-8 functions and by the UTF-8 and CESU-8 converters. The decoder does not
// check trail bytes, so overlong forms and encoded surrogates decode like any
// other sequence; CESU-8 differs from UTF-8 only in its range of lead bytes
// (it has no 4-byte sequences) and in the class table giving the trail counts.
#pragma once

#include <cstdint>

#include "locale/packed_collation_order.h"

inline constexpr uint32_t HIGHEST_CODE_POINT = 0x10FFFF;

// The lead bytes of a lax form: bytes from 0xC0 up to last_lead lead a
// sequence whose trail count comes from class_bits (indexed by byte); a row
// without a class table (NULL) gives every lead a trail count of 0.
struct a_lax_utf8_form {
    const unsigned char* class_bits;
    unsigned char last_lead;
};

inline constexpr unsigned char UTF8_LAST_LEAD = 0xF4;
inline constexpr unsigned char CESU8_LAST_LEAD = 0xEF;

// True when byte leads a sequence of the form (it may still have no trail bytes).
inline bool leads_sequence(const a_lax_utf8_form& form, unsigned byte) {
    return byte >= 0xC0 && byte <= form.last_lead;
}

// The trail bytes that follow byte: 0 for a byte that leads no sequence.
inline unsigned lax_trail_count(const a_lax_utf8_form& form, unsigned byte) {
    if (!leads_sequence(form, byte) || form.class_bits == nullptr) {
        return 0;
    }
    return form.class_bits[byte] & COLLATION_CLASS_TRAIL_COUNT;
}

// The value of the sequence at p, whose lax_trail_count(form, p[0]) trail
// bytes must be readable: the lead's low 6 - trail_count bits followed by the
// low 6 bits of each trail byte. A byte that leads no sequence stands for itself.
inline uint32_t lax_decode(const a_lax_utf8_form& form, const unsigned char* p, unsigned trail_count) {
    const uint32_t lead = p[0];
    if (!leads_sequence(form, lead)) {
        return lead;
    }
    switch (trail_count) {
        case 0:
            return lead & 0x3F;
        case 1:
            return ((lead & 0x1F) << 6) | (p[1] & 0x3Fu);
        case 2:
            return ((lead & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        default:
            return ((lead & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
}

// The byte length of cp's UTF-8 form: 1 below U+0080, 2 below U+0800, 3 below
// U+10000, 4 up to U+10FFFF, 0 above.
inline unsigned utf8_form_length(unsigned long cp) {
    if (cp < 0x80) {
        return 1;
    }
    if (cp < 0x800) {
        return 2;
    }
    if (cp < 0x10000) {
        return 3;
    }
    return cp <= HIGHEST_CODE_POINT ? 4 : 0;
}

// Writes the `length` = utf8_form_length(cp) bytes of cp's UTF-8 form at o
// (cp at most U+10FFFF; surrogate values are encoded like any other value).
inline void store_utf8_form(unsigned char* o, uint32_t cp, unsigned length) {
    switch (length) {
        case 1:
            o[0] = static_cast<unsigned char>(cp);
            break;
        case 2:
            o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            break;
        case 3:
            o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            break;
        default:
            o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            break;
    }
}
