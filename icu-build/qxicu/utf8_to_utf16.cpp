// UTF-8 to UTF-16 for the sort keys, whose texts are mostly short: well-formed
// blocks of 16 or 32 bytes where the processor can, then one character
// at a time: ASCII and well-formed sequences of two and three bytes (every
// character of the BMP) inline; anything else, and a sequence that starts
// within the last two bytes of the text, through U8_NEXT_OR_FFFD, whose
// reading this keeps.
#include "utf8_to_utf16.h"
#include "utf8_blocks.h"
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <cstdint>

namespace {

// The one-character-at-a-time decoder.
int32_t utf8_to_utf16_by_character(const unsigned char* text, int32_t bytes, UChar* units) {
    const unsigned char* at = text;
    const unsigned char* const end = text + bytes;
    UChar* out = units;
    while (at < end) {
        const uint32_t lead = *at;
        if (lead < 0x80) {
            *out++ = static_cast<UChar>(lead);
            ++at;
            continue;
        }
        if (end - at >= 3) {
            // Trail bytes are 80..BF: each one's payload is below 0x40.
            const uint32_t first = at[1] ^ 0x80u;
            if (lead < 0xE0) {
                if (lead >= 0xC2 && first < 0x40) {
                    *out++ = static_cast<UChar>((lead & 0x1F) << 6 | first);
                    at += 2;
                    continue;
                }
            } else if (lead < 0xF0) {
                const uint32_t second = at[2] ^ 0x80u;
                const uint32_t c = (lead & 0x0F) << 12 | first << 6 | second;
                // Overlong forms are below U+0800; surrogates are not characters.
                if ((first | second) < 0x40 && c >= 0x800 && (c & 0xF800) != 0xD800) {
                    *out++ = static_cast<UChar>(c);
                    at += 3;
                    continue;
                }
            }
        }
        int32_t read = static_cast<int32_t>(at - text);
        int32_t written = static_cast<int32_t>(out - units);
        UChar32 c;
        U8_NEXT_OR_FFFD(text, read, bytes, c);
        U16_APPEND_UNSAFE(units, written, c);
        at = text + read;
        out = units + written;
    }
    return static_cast<int32_t>(out - units);
}

}  // namespace

int32_t utf8_to_utf16(const unsigned char* text, int32_t bytes, UChar* units) {
    Utf8BlockProgress done{0, 0};
    if (utf8_blocks_available()) {
        done = utf8_to_utf16_blocks(text, bytes, units);
    }
    return done.written + utf8_to_utf16_by_character(text + done.read, bytes - done.read, units + done.written);
}
