/*
 * Byte-string helpers: bounded formatting that reports the full length needed, copying and
 * appending cut to the buffer, a prefix test, and a byte search that hops between occurrences of
 * the needle's first byte.
 */
#include "core/olstrfun.h"

#include <cstdio>
#include <cstring>

namespace {

// The answer of ol_vsnprintf when the text cannot be formatted at all.
constexpr int UNFORMATTABLE_LENGTH = 1000;

}  // namespace

int ol_vsnprintf(char* buf, unsigned size, const char* fmt, va_list args) {
    if (size != 0) {
        va_list first_pass;
        // vsnprintf consumes the va_list it is given, and args may still be needed for the
        // measuring pass below, so the first pass runs on a copy.
        va_copy(first_pass, args);
        int length = vsnprintf(buf, size, fmt, first_pass);
        va_end(first_pass);
        if (length >= 0) {
            if (static_cast<unsigned>(length) >= size) {
                buf[size - 1] = '\0';
            }
            return length;
        }
        // A negative result is a formatting error; the buffer is terminated so it still holds a
        // string, then the text is measured on its own.
        buf[size - 1] = '\0';
    }
    int length = vsnprintf(nullptr, 0, fmt, args);
    return length < 0 ? UNFORMATTABLE_LENGTH : length;
}

int ol_snprintf(char* buf, unsigned size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int result = ol_vsnprintf(buf, size, fmt, args);
    va_end(args);
    return result;
}

unsigned ol_strlcpy(char* dest, const char* src, unsigned size) {
    size_t length = strlen(src);
    if (size != 0) {
        // Example: "hello" with size 4 copies "hel" and returns 5, which tells the caller the text
        // was cut.
        size_t copied = length < size - 1 ? length : size - 1;
        memcpy(dest, src, copied);
        dest[copied] = '\0';
    }
    return static_cast<unsigned>(length);
}

unsigned ol_strlcat(char* dest, const char* src, unsigned size) {
    // Searching only size bytes keeps an unterminated dest from being read past its end; then
    // dest_length is size and nothing is appended.
    const void* nul = memchr(dest, '\0', size);
    unsigned dest_length = nul == nullptr ? size : static_cast<unsigned>(static_cast<const char*>(nul) - dest);
    unsigned source_length = static_cast<unsigned>(strlen(src));
    if (dest_length < size) {
        unsigned room = size - dest_length - 1;
        unsigned copied = source_length < room ? source_length : room;
        memcpy(dest + dest_length, src, copied);
        dest[dest_length + copied] = '\0';
    }
    return dest_length + source_length;
}

char* ol_strmatchprefix(const char* s, const char* prefix) {
    size_t prefix_length = strlen(prefix);
    if (strncmp(s, prefix, prefix_length) != 0) {
        return nullptr;
    }
    return const_cast<char*>(s + prefix_length);
}

void* ol_memmem_impl(const void* haystack, unsigned length, const void* needle, unsigned needle_length) {
    const unsigned char* hay = static_cast<const unsigned char*>(haystack);
    const unsigned char* pattern = static_cast<const unsigned char*>(needle);
    if (needle_length == 0) {
        return const_cast<unsigned char*>(hay);
    }
    if (length < needle_length) {
        return nullptr;
    }
    const unsigned char* position = hay;
    const unsigned char* last_start = hay + (length - needle_length);
    while (position <= last_start) {
        // Only starts up to last_start are searched, so a match found there always has
        // needle_length bytes after it for memcmp to compare.
        const void* candidate = memchr(position, pattern[0], static_cast<size_t>(last_start - position) + 1);
        if (candidate == nullptr) {
            return nullptr;
        }
        const unsigned char* start = static_cast<const unsigned char*>(candidate);
        if (memcmp(start + 1, pattern + 1, needle_length - 1) == 0) {
            return const_cast<unsigned char*>(start);
        }
        position = start + 1;
    }
    return nullptr;
}
