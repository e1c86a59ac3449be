#include "convert/csconv_utf8.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/csconv_locale_access.h"
#include "convert/utf16_block.h"
#include "convert/utf16_units.h"
#include "convert/utf8.h"
#include "convert/utf8_block.h"

namespace {

constexpr unsigned long highest_code_point = 0x10FFFF;

// The UTF-8 form of REPLACEMENT_CHARACTER.
constexpr unsigned char utf8_replacement[3] = {0xEF, 0xBF, 0xBD};

bool is_pair(const CharsetInfo* utf8_side, const CharsetInfo* utf16_side) {
    return utf8_side != nullptr && utf16_side != nullptr && utf8_side->id == CHARSET_ID_UTF8 &&
           utf16_side->id == CHARSET_ID_UTF16_NATIVE;
}

// The row's class table, from which trail counts are read; NULL without one.
const unsigned char* trail_count_table(const CharsetInfo* utf8_row) {
    return (utf8_row != nullptr && utf8_row->packed_order != nullptr) ? utf8_row->packed_order->class_bits
                                                                      : nullptr;
}

// True for a byte that stands for the code unit of its own value.
bool is_single_byte(unsigned lead) {
    return lead < 0xC0 || lead > 0xF4;
}

// The trail bytes of the character that starts with `lead`, as utf8_decode
// counts them.
unsigned trail_count_of(unsigned lead, const unsigned char* trail_counts) {
    return (is_single_byte(lead) || trail_counts == nullptr) ? 0 : trail_counts[lead] & COLLATION_CLASS_TRAIL_COUNT;
}

// The code point of the character at p, decoded as utf8_decode does; its
// trail_count + 1 bytes must be readable.
uint32_t decode_character(const unsigned char* p, unsigned trail_count) {
    const uint32_t lead = p[0];
    if (is_single_byte(lead)) {
        return lead;
    }
    switch (trail_count) {
        case 0: return lead & 0x3F;
        case 1: return ((lead & 0x1F) << 6) | (p[1] & 0x3Fu);
        case 2: return ((lead & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        default: return ((lead & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
}

// Stores cp (at most U+10FFFF) at o as one code unit or a surrogate pair and
// returns the bytes written.
size_t store_code_point(unsigned char* o, uint32_t cp) {
    if (cp <= 0xFFFF) {
        store_utf16_unit(o, cp);
        return 2;
    }
    store_utf16_unit(o, 0xD800 + ((cp - 0x10000) >> 10));
    store_utf16_unit(o + 2, 0xDC00 + (cp & 0x3FF));
    return 4;
}

// Decodes whole characters while a block of input and its output fit: a
// block at a time where the vector decoder applies, else character by
// character. Stops before a code point above U+10FFFF, leaving it, the input
// tail and the output tail to the general path, which gives the same units
// for everything done here.
void decode_common_characters(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                              const unsigned char* in_end, const unsigned char* trail_counts,
                              bool block_decoding) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    auto room_for_a_block = [&] {
        return static_cast<size_t>(in_end - i) >= BLOCK_INPUT_SIZE &&
               static_cast<size_t>(out_end - o) >= BLOCK_OUTPUT_SIZE;
    };
    while (room_for_a_block()) {
        if (block_decoding) {
            decode_utf8_blocks(&o, out_end, &i, in_end);
            if (!room_for_a_block()) {
                break;
            }
        }
        const unsigned trail_count = trail_count_of(*i, trail_counts);
        const uint32_t cp = decode_character(i, trail_count);
        if (cp > highest_code_point) {
            break;
        }
        o += store_code_point(o, cp);
        i += trail_count + 1;
    }
    *out = o;
    *in = i;
}

// The 8 native code units at p as 8 bytes when all are ASCII (below 0x80).
bool eight_ascii_units(const unsigned char* p, unsigned char* bytes) {
    uint64_t first;
    uint64_t second;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&second, p + sizeof first, sizeof second);
    if (((first | second) & 0xFF80FF80FF80FF80ull) != 0) {
        return false;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // Unit k sits in bits 16k..16k+6: squeeze out the zero high bytes.
        auto pack = [](uint64_t word) {
            word = (word | (word >> 8)) & 0x0000FFFF0000FFFFull;
            return (word | (word >> 16)) & 0x00000000FFFFFFFFull;
        };
        uint64_t packed = pack(first) | (pack(second) << 32);
        std::memcpy(bytes, &packed, sizeof packed);
    } else {
        for (int k = 0; k < 8; ++k) {
            bytes[k] = static_cast<unsigned char>(load_utf16_unit(p + 2 * k));
        }
    }
    return true;
}

// Encodes whole characters while a full block of input and its worst-case
// output fit (8 units take at most 25 bytes: 7 three-byte characters and a
// pair that starts on the last unit): blocks without surrogates at once where
// the vector encoder applies, ASCII blocks at once, else unit by unit for one
// block. Stops
// before a lone surrogate, leaving it, the input tail and the output tail to
// the general path, which gives the same bytes for everything done here.
void encode_common_characters(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                              const unsigned char* in_end, bool block_encoding) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    auto room_for_a_block = [&] {
        return static_cast<size_t>(in_end - i) >= BLOCK_INPUT_SIZE &&
               static_cast<size_t>(out_end - o) >= BLOCK_OUTPUT_SIZE;
    };
    while (room_for_a_block()) {
        if (block_encoding) {
            encode_utf16_blocks(&o, out_end, &i, in_end);
            if (!room_for_a_block()) {
                break;
            }
        }
        if (eight_ascii_units(i, o)) {
            i += BLOCK_INPUT_SIZE;
            o += 8;
            continue;
        }
        const unsigned char* block_end = i + BLOCK_INPUT_SIZE;
        bool lone_surrogate = false;
        while (i < block_end) {
            uint32_t unit = load_utf16_unit(i);
            if (unit < 0x80) {
                *o++ = static_cast<unsigned char>(unit);
                i += 2;
            } else if (unit < 0x800) {
                o[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
                o[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
                o += 2;
                i += 2;
            } else if (unit < 0xD800 || unit > 0xDFFF) {
                o[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
                o[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
                o[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
                o += 3;
                i += 2;
            } else if (is_high_surrogate(unit) && in_end - i >= 4 && is_low_surrogate(load_utf16_unit(i + 2))) {
                uint32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (load_utf16_unit(i + 2) - 0xDC00);
                o[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
                o[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
                o[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
                o[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
                o += 4;
                i += 4;
            } else {
                lone_surrogate = true;
                break;
            }
        }
        if (lone_surrogate) {
            break;
        }
    }
    *out = o;
    *in = i;
}

}  // namespace

UTF8ToUTF16CharsetConverter::UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source)
    : UTF8ToUTF16CharsetConverter(locale, target, source, locale_utf8_row(locale)) {}

UTF8ToUTF16CharsetConverter::UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source, const CharsetInfo* utf8_row)
    : ToUTF16CharsetConverterBase(locale, target, source), utf8_row(utf8_row),
      block_decoding(utf8_block_decoding_applies(trail_count_table(utf8_row))) {
    valid = is_pair(source, target) ? 1 : 0;
}

unsigned UTF8ToUTF16CharsetConverter::support_reporting() const {
    return 1;
}

void UTF8ToUTF16CharsetConverter::close() {
    valid = 0;
}

ZOR_CONV_RET UTF8ToUTF16CharsetConverter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                           const unsigned char** in, const unsigned char* in_end,
                                                           unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    const unsigned char* trail_counts = trail_count_table(utf8_row);
    while (i < in_end && o < out_end) {
        decode_common_characters(&o, out_end, &i, in_end, trail_counts, block_decoding);
        if (i >= in_end || o >= out_end) {
            break;
        }
        // Code points above U+10FFFF, characters cut by the end of the input
        // and characters near the end of the output go one by one.
        const unsigned trail_count = trail_count_of(*i, trail_counts);
        if (static_cast<size_t>(in_end - i) < trail_count + 1) {
            break;  // cut by the end of the input: the staging base keeps it
        }
        const uint32_t cp = decode_character(i, trail_count);
        if (cp > highest_code_point) {
            status |= CONV_FLAG_ILLEGAL;
            if (options & CONV_FLAG_ILLEGAL) {
                i += trail_count + 1;
                result = CONV_ILLEGAL_CHAR;
                break;
            }
            store_utf16_unit(o, REPLACEMENT_CHARACTER);
            o += 2;
        } else if (cp > 0xFFFF && out_end - o < 4) {
            break;  // the pair does not fit
        } else {
            o += store_code_point(o, cp);
        }
        i += trail_count + 1;
    }
    *out = o;
    *in = i;
    return result;
}

UTF16ToUTF8CharsetConverter::UTF16ToUTF8CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source)
    : UTF16ToUTF8CharsetConverter(locale, target, source, locale_utf8_row(locale)) {}

UTF16ToUTF8CharsetConverter::UTF16ToUTF8CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source, const CharsetInfo* utf8_row)
    : FromUTF16CharsetConverterBase(locale, target, source), utf8_row(utf8_row),
      block_encoding(block_coding_available()) {
    valid = is_pair(target, source) ? 1 : 0;
}

unsigned UTF16ToUTF8CharsetConverter::support_reporting() const {
    return 1;
}

void UTF16ToUTF8CharsetConverter::close() {
    valid = 0;
}

ZOR_CONV_RET UTF16ToUTF8CharsetConverter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                             const unsigned char** in,
                                                             const unsigned char* in_end, unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    while (in_end - i >= 2 && o < out_end) {
        encode_common_characters(&o, out_end, &i, in_end, block_encoding);
        if (in_end - i < 2 || o >= out_end) {
            break;
        }
        // Lone surrogates, pairs cut by the end of the input and characters
        // near the end of the output go one by one.
        uint32_t unit = load_utf16_unit(i);
        if (unit < 0x80) {
            *o++ = static_cast<unsigned char>(unit);
            i += 2;
            continue;
        }
        unsigned long cp = unit;
        size_t units = 1;
        bool lone_surrogate = is_low_surrogate(unit);
        if (is_high_surrogate(unit)) {
            if (in_end - i < 4) {
                break;  // the partner is not in the input: the staging base keeps it
            }
            uint32_t next = load_utf16_unit(i + 2);
            if (is_low_surrogate(next)) {
                cp = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                units = 2;
            } else {
                lone_surrogate = true;
            }
        }
        if (lone_surrogate) {
            status |= CONV_FLAG_ILLEGAL;
            if (options & CONV_FLAG_ILLEGAL) {
                result = CONV_ILLEGAL_CHAR;
                break;
            }
            if (out_end - o < static_cast<ptrdiff_t>(sizeof utf8_replacement)) {
                break;
            }
            std::memcpy(o, utf8_replacement, sizeof utf8_replacement);
            o += sizeof utf8_replacement;
            i += 2;
            continue;
        }
        unsigned length = utf8_length(cp);
        if (static_cast<size_t>(out_end - o) < length) {
            break;  // the character does not fit
        }
        utf8_encode(o, length, cp);
        o += length;
        i += 2 * units;
    }
    *out = o;
    *in = i;
    return result;
}
