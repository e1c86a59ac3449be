/*
 * Compares texts and byte blocks one byte at a time, each byte folded through fold_ascii, and
 * returns the first nonzero folded difference. stricmp stops at a NUL in a, strnicmp also after n
 * bytes, and memicmp only after n bytes. ut_stricmp handles NULL pointers, then calls stricmp.
 */
#include "core/stricmp.h"

#include "platform/ascii.h"

namespace {

// Folded difference of two bytes.
int folded_difference(unsigned char a, unsigned char b) {
    // The bytes arrive as unsigned char and are subtracted as int, so a byte above 0x7F against
    // 'a' gives a positive result rather than a wrapped one.
    return static_cast<int>(fold_ascii(a)) - static_cast<int>(fold_ascii(b));
}

}  // namespace

int stricmp(const char* a, const char* b) {
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
    for (;; ++left, ++right) {
        int difference = folded_difference(*left, *right);
        // A zero difference at a NUL in left means both texts end here.
        if (difference != 0 || *left == '\0') {
            return difference;
        }
    }
}

int strnicmp(const char* a, const char* b, unsigned n) {
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
    for (unsigned i = 0; i < n; ++i) {
        int difference = folded_difference(left[i], right[i]);
        if (difference != 0 || left[i] == '\0') {
            return difference;
        }
    }
    return 0;
}

int memicmp(const void* a, const void* b, unsigned n) {
    const unsigned char* left = static_cast<const unsigned char*>(a);
    const unsigned char* right = static_cast<const unsigned char*>(b);
    for (unsigned i = 0; i < n; ++i) {
        int difference = folded_difference(left[i], right[i]);
        // No NUL test here, so bytes after a NUL are still compared.
        if (difference != 0) {
            return difference;
        }
    }
    return 0;
}

long ut_stricmp(const char* a, const char* b) {
    // Equal pointers, including two NULLs, are equal without reading any bytes.
    if (a == b) {
        return 0;
    }
    if (a == nullptr) {
        return 1;
    }
    if (b == nullptr) {
        return -1;
    }
    return stricmp(a, b);
}
