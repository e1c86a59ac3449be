#include "convert/utf8.h"

#include "convert/csconv.h"

namespace {

constexpr unsigned long highest_code_point = 0x10FFFF;

}  // namespace

unsigned utf8_length(unsigned long cp) {
    if (cp < 0x80) {
        return 1;
    }
    if (cp < 0x800) {
        return 2;
    }
    if (cp < 0x10000) {
        return 3;
    }
    return cp <= highest_code_point ? 4 : 0;
}

unsigned utf8_encode(unsigned char* buf, unsigned size, unsigned long cp) {
    unsigned length = utf8_length(cp);
    if (length == 0) {
        return 0;
    }
    // The lead byte's marker bits for each length; trail bytes carry 6 bits each.
    static constexpr unsigned char lead_marker[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    unsigned char bytes[4];
    for (unsigned k = length - 1; k > 0; --k) {
        bytes[k] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    bytes[0] = static_cast<unsigned char>(lead_marker[length] | cp);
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
    unsigned char lead = p[0];
    if (lead < 0xC0 || lead > 0xF4) {
        *cp = lead;
        return 1;
    }
    unsigned trail_count = charset_trail_count(charset, lead);
    if (trail_count + 1 > n) {
        *cp = 0;
        return n;
    }
    unsigned long value = lead & ((1u << (6 - trail_count)) - 1);
    for (unsigned k = 1; k <= trail_count; ++k) {
        value = (value << 6) | (p[k] & 0x3F);
    }
    *cp = value;
    return trail_count + 1;
}
