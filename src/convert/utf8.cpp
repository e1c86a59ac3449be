/*
 * Implements the single-character UTF-8 helpers on the shared forms: lax decoding uses the row's
 * class table with the UTF-8 lead range.
 */
#include "convert/utf8.h"

#include "convert/csconv.h"
#include "convert/utf8_forms.h"

unsigned utf8_length(unsigned long cp) { return utf8_form_length(cp); }

unsigned utf8_encode(unsigned char* buf, unsigned size, unsigned long cp) {
    const unsigned length = utf8_form_length(cp);
    if (length == 0) {
        return 0;
    }
    unsigned char bytes[4];
    store_utf8_form(bytes, static_cast<uint32_t>(cp), length);
    // Only the first size bytes are written, so a length above size shows a short buffer. For
    // example, U+20AC with size 2 writes E2 82 and returns 3.
    for (unsigned k = 0; k < length && k < size; ++k) {
        buf[k] = bytes[k];
    }
    return length;
}

unsigned utf8_decode(const CharsetInfo* charset, const unsigned char* p, unsigned n, unsigned long* cp) {
    if (n == 0) {
        *cp = 0;
        return 0;
    }
    const a_lax_utf8_form form = {charset_class_bits(charset), UTF8_LAST_LEAD};
    const unsigned trail_count = lax_trail_count(form, p[0]);
    if (trail_count + 1 > n) {
        *cp = 0;
        return n;
    }
    *cp = lax_decode(form, p, trail_count);
    return trail_count + 1;
}
