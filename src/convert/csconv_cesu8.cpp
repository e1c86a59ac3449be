/*
 * Converts between CESU-8 and native UTF-16 one code unit at a time, so a supplementary character
 * travels as two surrogate units, each with its own form. The CESU-8 row's class table gives the
 * number of trail bytes after each lead byte. Each direction runs only the aligned inner loop. A
 * sequence cut by the end of the input, or one that does not fit the output space, is left
 * unconsumed for the base class to handle.
 */
#include "convert/csconv_cesu8.h"

#include <cstddef>

#include "convert/csconv_locale_access.h"
#include "convert/utf16_units.h"
#include "convert/utf8_forms.h"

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
    // is_pair takes the CESU-8 side first, so the decoder passes its source and the encoder passes
    // its target.
    valid = is_pair(source, target) ? 1 : 0;
}

ZOR_CONV_RET CESU8ToUTF16CharsetConverter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                            const unsigned char** in, const unsigned char* in_end,
                                                            unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    const a_lax_utf8_form form = {charset_class_bits(cesu8_row), CESU8_LAST_LEAD};
    while (i < in_end && o < out_end) {
        const unsigned trail_count = lax_trail_count(form, *i);
        // Example: a lead byte with 2 trail bytes needs 3 input bytes; if only 2 are left, the
        // loop stops without reading past in_end.
        if (static_cast<size_t>(in_end - i) < trail_count + 1) {
            break;  // cut by the end of the input: the staging base keeps it
        }
        store_utf16_unit(o, lax_decode(form, i, trail_count));
        o += 2;
        i += trail_count + 1;
    }
    *out = o;
    *in = i;
    // Returns CONV_OK even when it stopped early; only *in and *out show how far it got.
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

ZOR_CONV_RET UTF16ToCESU8CharsetConverter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                              const unsigned char** in, const unsigned char* in_end,
                                                              unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    // A unit needs two whole input bytes, so a lone last byte is left unconsumed.
    while (in_end - i >= 2 && o < out_end) {
        // A unit is at most U+FFFF, so its form has 1 to 3 bytes.
        const uint32_t unit = load_utf16_unit(i);
        const unsigned length = utf8_form_length(unit);
        // Example: U+20AC takes 3 bytes, so with 2 bytes of room the loop stops and the unit stays
        // unread.
        if (static_cast<size_t>(out_end - o) < length) {
            break;  // the unit does not fit
        }
        store_utf8_form(o, unit, length);
        o += length;
        i += 2;
    }
    *out = o;
    *in = i;
    return CONV_OK;
}
