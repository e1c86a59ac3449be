// UTF-8 to UTF-16 for the sort keys, whose texts are mostly short: the
// platform's block kernel, strict, 16 or 32 bytes at a time where the
// processor can (the last part block of the text from a copy), then one
// character at a time: ASCII and well-formed sequences of two and three bytes
// (every character of the BMP) inline; anything else, and a sequence that
// starts within the last two bytes of the text, through U8_NEXT_OR_FFFD, whose
// reading this keeps.
#include "utf8_to_utf16.h"
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <cstdint>
#include "platform/simd_utf8_block.h"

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

// The widest block the decoder may use: 32 bytes; test builds define it as
// 16, or 0 for one character at a time.
#ifdef QXICU_UTF8_WIDEST_BLOCK
constexpr size_t WIDEST_BLOCK_BYTES = QXICU_UTF8_WIDEST_BLOCK;
#else
constexpr size_t WIDEST_BLOCK_BYTES = WIDE_BLOCK_INPUT_SIZE;
#endif

// The bytes of the blocks this build decodes: the widest the processor runs,
// at most WIDEST_BLOCK_BYTES; 0 for none.
size_t block_bytes() {
    static const size_t chosen = widest_block_input_size(WIDEST_BLOCK_BYTES);
    return chosen;
}

}  // namespace

#ifdef QXICU_UTF8_WIDEST_BLOCK
// Test builds only, exported by their own version script: the block size
// they decode, so that a test sees which kernel it runs.
extern "C" uint32_t qxicu_utf8_block_bytes() { return static_cast<uint32_t>(block_bytes()); }
#endif

int32_t utf8_to_utf16(const unsigned char* text, int32_t bytes, UChar* units) {
    static const a_utf8_block_decoder decoder =
        utf8_block_decoder_of<e_utf8_strictness::strict, e_utf8_block_reach::text_end>(block_bytes());
    const unsigned char* read = text;
    unsigned char* written = reinterpret_cast<unsigned char*>(units);
    if (decoder != nullptr) {
        decoder(&written, written + (size_t{static_cast<uint32_t>(bytes)} + UTF8_TO_UTF16_SLACK_UNITS) * sizeof(UChar),
                &read, text + bytes);
    }
    const int32_t read_bytes = static_cast<int32_t>(read - text);
    const int32_t written_units = static_cast<int32_t>((written - reinterpret_cast<unsigned char*>(units)) / 2);
    return written_units + utf8_to_utf16_by_character(read, bytes - read_bytes, units + written_units);
}
