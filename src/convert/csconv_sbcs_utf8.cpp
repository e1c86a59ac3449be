#include "convert/csconv_sbcs_utf8.h"

#include <cstddef>
#include <cstring>

#include "convert/utf16_units.h"
#include "convert/utf8.h"
#include "platform/simd_latin1_block.h"

namespace {

// True when none of the 8 bytes at p has its high bit set.
bool eight_ascii_bytes(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// The widest Latin-1 block encoder this processor runs, or NULL.
a_latin1_block_encoder latin1_block_encoder() {
    if (wide_block_coding_available()) {
        return encode_latin1_wide_blocks;
    }
    return block_coding_available() ? encode_latin1_blocks : nullptr;
}

// The form's length, kept in its last byte.
unsigned form_length(uint32_t form) {
    unsigned char bytes[4];
    std::memcpy(bytes, &form, sizeof bytes);
    return bytes[3];
}

}  // namespace

SBCSToUTF8Shortcut::SBCSToUTF8Shortcut() : utf8_form{}, ascii_unchanged(false), latin1_blocks(nullptr), ready(false) {}

void SBCSToUTF8Shortcut::prepare(const uint16_t* map) {
    ready = false;
    latin1_blocks = nullptr;
    ascii_unchanged = true;
    bool every_byte_unchanged = true;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const uint32_t unit = map[byte];
        if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            return;
        }
        unsigned char form[4] = {};
        form[3] = static_cast<unsigned char>(utf8_encode(form, 3, unit));
        std::memcpy(&utf8_form[byte], form, sizeof form);
        every_byte_unchanged = every_byte_unchanged && unit == byte;
        ascii_unchanged = ascii_unchanged && (byte >= 0x80 || unit == byte);
    }
    if (every_byte_unchanged) {
        latin1_blocks = latin1_block_encoder();
    }
    ready = true;
}

void SBCSToUTF8Shortcut::convert(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                 const unsigned char* in_end) const {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    if (latin1_blocks != nullptr) {
        latin1_blocks(&o, out_end, &i, in_end);
    }
    // Whole blocks while 8 bytes of input and their longest form fit (24
    // bytes, and the last byte of the last 4-byte store): ASCII blocks copy as
    // they are when the map keeps ASCII; other bytes store their whole 4-byte
    // form and advance by its length, so the next form overwrites the rest.
    constexpr ptrdiff_t block = 8;
    constexpr ptrdiff_t block_output_margin = 3 * block + 1;
    while (in_end - i >= block && out_end - o >= block_output_margin) {
        if (ascii_unchanged && eight_ascii_bytes(i)) {
            std::memcpy(o, i, block);
            o += block;
        } else {
            for (ptrdiff_t k = 0; k < block; ++k) {
                const uint32_t form = utf8_form[i[k]];
                std::memcpy(o, &form, sizeof form);
                o += form_length(form);
            }
        }
        i += block;
    }
    // The tail, a byte at a time while its whole form fits.
    while (i < in_end && out_end - o >= static_cast<ptrdiff_t>(form_length(utf8_form[*i]))) {
        const unsigned length = form_length(utf8_form[*i]);
        std::memcpy(o, &utf8_form[*i], length);
        o += length;
        ++i;
    }
    *out = o;
    *in = i;
}
