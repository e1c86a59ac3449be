#include "core/escaped_text.h"

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The byte that names c in a two-byte escape (n for a line feed), else 0.
char short_escape(unsigned char c) {
    switch (c) {
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        case '\\':
            return '\\';
        default:
            return 0;
    }
}

// Writes into escaped (4 bytes of room) how c is shown. Returns the length.
unsigned show_byte(unsigned char c, char* escaped) {
    if (const char letter = short_escape(c)) {
        escaped[0] = '\\';
        escaped[1] = letter;
        return 2;
    }
    if (c < 0x20 || c == 0x7F) {
        escaped[0] = '\\';
        escaped[1] = 'x';
        escaped[2] = HEX_DIGITS[c >> 4];
        escaped[3] = HEX_DIGITS[c & 0xF];
        return 4;
    }
    escaped[0] = static_cast<char>(c);
    return 1;
}

}  // namespace

size_t escape_control_bytes(char* dest, size_t size, const char* text) {
    size_t length = 0;
    bool fits = size > 0;
    for (const char* byte = text != nullptr ? text : ""; *byte != '\0'; ++byte) {
        char escaped[4];
        const unsigned count = show_byte(static_cast<unsigned char>(*byte), escaped);
        if (fits && length + count < size) {
            for (unsigned i = 0; i < count; ++i)
                dest[length + i] = escaped[i];
        } else if (fits) {
            dest[length] = '\0';
            fits = false;
        }
        length += count;
    }
    if (fits) dest[length] = '\0';
    return length;
}
