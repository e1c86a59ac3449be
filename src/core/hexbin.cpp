/*
 * Converts between hex text and bytes: hexvalue maps one digit of either case to its value, the
 * checks and hextobinary build on it, and binarytohex writes upper-case digits.
 */
#include "core/hexbin.h"

#include <cstddef>

int hexvalue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

unsigned ishexchar(char c) { return hexvalue(c) >= 0 ? 1 : 0; }

unsigned hextobinary(const char* hex, unsigned char* out, unsigned digits) {
    // Rounds up: 5 digits give 3 bytes, and the third byte's low half is read from the character
    // after the fifth.
    unsigned bytes = digits / 2 + digits % 2;
    for (unsigned i = 0; i < bytes; ++i) {
        int high = hexvalue(hex[2 * static_cast<size_t>(i)]);
        if (high < 0) {
            return 0;
        }
        int low = hexvalue(hex[2 * static_cast<size_t>(i) + 1]);
        if (low < 0) {
            return 0;
        }
        out[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return 1;
}

void binarytohex(const unsigned char* bytes, char* out, unsigned n) {
    static constexpr char upper_digits[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < n; ++i) {
        // bytes[i] >> 4 is the high half, 0 to 15, so it always indexes one of the 16 digits.
        out[2 * i] = upper_digits[bytes[i] >> 4];
        out[2 * i + 1] = upper_digits[bytes[i] & 0x0F];
    }
}

unsigned ishexstring(const char* s) {
    for (; *s != '\0'; ++s) {
        if (hexvalue(*s) < 0) {
            return 0;
        }
    }
    return 1;
}
