#include "convert/csconv_utf8.h"

#include <cstddef>
#include <cstring>

#include "convert/csconv_locale_access.h"
#include "convert/utf16_units.h"
#include "convert/utf8.h"

namespace {

constexpr unsigned long highest_code_point = 0x10FFFF;

// The UTF-8 form of REPLACEMENT_CHARACTER.
constexpr unsigned char utf8_replacement[3] = {0xEF, 0xBF, 0xBD};

bool is_pair(const CharsetInfo* utf8_side, const CharsetInfo* utf16_side) {
    return utf8_side != nullptr && utf16_side != nullptr && utf8_side->id == CHARSET_ID_UTF8 &&
           utf16_side->id == CHARSET_ID_UTF16_NATIVE;
}

// True when none of the 8 bytes at p starts a multibyte sequence (0xC0 or
// above), so each stands for the code unit of its own value.
bool eight_single_bytes(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & (word << 1) & 0x8080808080808080ull) == 0;
}

}  // namespace

UTF8ToUTF16CharsetConverter::UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source)
    : UTF8ToUTF16CharsetConverter(locale, target, source, locale_utf8_row(locale)) {}

UTF8ToUTF16CharsetConverter::UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source, const CharsetInfo* utf8_row)
    : ToUTF16CharsetConverterBase(locale, target, source), utf8_row(utf8_row) {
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
    while (i < in_end && o < out_end) {
        // Runs of bytes that start no sequence need no decoding.
        while (in_end - i >= 8 && out_end - o >= 16 && eight_single_bytes(i)) {
            for (int k = 0; k < 8; ++k) {
                store_utf16_unit(o + 2 * k, i[k]);
            }
            i += 8;
            o += 16;
        }
        if (i >= in_end || o >= out_end) {
            break;
        }
        unsigned char lead = *i;
        if (lead < 0xC0 || lead > 0xF4) {
            store_utf16_unit(o, lead);
            o += 2;
            ++i;
            continue;
        }
        unsigned trail_count = charset_trail_count(utf8_row, lead);
        if (static_cast<size_t>(in_end - i) < trail_count + 1) {
            break;  // cut by the end of the input: the staging base keeps it
        }
        unsigned long cp = 0;
        utf8_decode(utf8_row, i, trail_count + 1, &cp);
        if (cp > highest_code_point) {
            status |= CONV_FLAG_ILLEGAL;
            if (options & CONV_FLAG_ILLEGAL) {
                i += trail_count + 1;
                result = CONV_ILLEGAL_CHAR;
                break;
            }
            store_utf16_unit(o, REPLACEMENT_CHARACTER);
            o += 2;
        } else if (cp > 0xFFFF) {
            if (out_end - o < 4) {
                break;  // the pair does not fit
            }
            store_utf16_unit(o, 0xD800 + ((cp - 0x10000) >> 10));
            store_utf16_unit(o + 2, 0xDC00 + (cp & 0x3FF));
            o += 4;
        } else {
            store_utf16_unit(o, cp);
            o += 2;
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
    : FromUTF16CharsetConverterBase(locale, target, source), utf8_row(utf8_row) {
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
