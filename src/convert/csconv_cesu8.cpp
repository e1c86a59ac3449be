#include "convert/csconv_cesu8.h"

#include <cstddef>

#include "convert/csconv_locale_access.h"
#include "convert/utf16_units.h"

namespace {

bool is_pair(const CharsetInfo* cesu8_side, const CharsetInfo* utf16_side) {
    return cesu8_side != nullptr && utf16_side != nullptr && cesu8_side->id == CHARSET_ID_CESU8 &&
           utf16_side->id == CHARSET_ID_UTF16_NATIVE;
}

}  // namespace

CESU8ToUTF16CharsetConverter::CESU8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                           const CharsetInfo* source)
    : CESU8ToUTF16CharsetConverter(locale, target, source, locale_cesu8_row(locale)) {}

CESU8ToUTF16CharsetConverter::CESU8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                           const CharsetInfo* source, const CharsetInfo* cesu8_row)
    : ToUTF16CharsetConverterBase(locale, target, source), cesu8_row(cesu8_row) {
    valid = is_pair(source, target) ? 1 : 0;
}

unsigned CESU8ToUTF16CharsetConverter::support_reporting() const {
    return 1;
}

void CESU8ToUTF16CharsetConverter::close() {
    valid = 0;
}

ZOR_CONV_RET CESU8ToUTF16CharsetConverter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                            const unsigned char** in,
                                                            const unsigned char* in_end, unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (i < in_end && o < out_end) {
        unsigned char lead = *i;
        if (lead < 0xC0 || lead > 0xEF) {
            store_utf16_unit(o, lead);
            o += 2;
            ++i;
            continue;
        }
        unsigned trail_count = charset_trail_count(cesu8_row, lead);
        if (static_cast<size_t>(in_end - i) < trail_count + 1) {
            break;  // cut by the end of the input: the staging base keeps it
        }
        uint32_t unit = lead & ((1u << (6 - trail_count)) - 1);
        for (unsigned k = 1; k <= trail_count; ++k) {
            unit = (unit << 6) | (i[k] & 0x3F);
        }
        store_utf16_unit(o, unit);
        o += 2;
        i += trail_count + 1;
    }
    *out = o;
    *in = i;
    return CONV_OK;
}

UTF16ToCESU8CharsetConverter::UTF16ToCESU8CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                           const CharsetInfo* source)
    : UTF16ToCESU8CharsetConverter(locale, target, source, locale_cesu8_row(locale)) {}

UTF16ToCESU8CharsetConverter::UTF16ToCESU8CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                           const CharsetInfo* source, const CharsetInfo* cesu8_row)
    : FromUTF16CharsetConverterBase(locale, target, source), cesu8_row(cesu8_row) {
    valid = is_pair(target, source) ? 1 : 0;
}

unsigned UTF16ToCESU8CharsetConverter::support_reporting() const {
    return 1;
}

void UTF16ToCESU8CharsetConverter::close() {
    valid = 0;
}

ZOR_CONV_RET UTF16ToCESU8CharsetConverter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                              const unsigned char** in,
                                                              const unsigned char* in_end, unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (in_end - i >= 2 && o < out_end) {
        uint32_t unit = load_utf16_unit(i);
        if (unit < 0x80) {
            *o++ = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            if (out_end - o < 2) {
                break;
            }
            o[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
            o[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            o += 2;
        } else {
            if (out_end - o < 3) {
                break;
            }
            o[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
            o[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            o += 3;
        }
        i += 2;
    }
    *out = o;
    *in = i;
    return CONV_OK;
}
