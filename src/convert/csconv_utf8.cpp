/*
 * Converts UTF-8 to native UTF-16 and back under the staging bases, which hand both methods
 * aligned, even-length UTF-16 windows and keep what they leave cut at the input's end. Each method
 * first lets a block coder take what it can, when one is available, then converts what is left one
 * character at a time, stopping before a character that is cut or does not fit. Illegal input sets
 * CONV_FLAG_ILLEGAL and is either replaced by the replacement character or, under that option,
 * stops the call with CONV_ILLEGAL_CHAR.
 */
#include "convert/csconv_utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/csconv_locale_access.h"
#include "convert/utf16_units.h"
#include "convert/utf8_block.h"
#include "convert/utf8_forms.h"
#include "platform/simd_utf16_block.h"

namespace {

// The UTF-8 form of REPLACEMENT_CHARACTER.
constexpr unsigned char UTF8_REPLACEMENT[3] = {0xEF, 0xBF, 0xBD};

bool is_pair(const CharsetInfo* utf8_side, const CharsetInfo* utf16_side) {
    return utf8_side != nullptr && utf16_side != nullptr && utf8_side->id == CHARSET_ID_UTF8 &&
           utf16_side->id == CHARSET_ID_UTF16_NATIVE;
}

// Stores cp (at most U+10FFFF) at o as one code unit or a surrogate pair and
// returns the bytes written.
size_t store_code_point(unsigned char* o, uint32_t cp) {
    if (cp <= 0xFFFF) {
        store_utf16_unit(o, cp);
        return 2;
    }
    // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00; cp & 0x3FF equals the low
    // ten bits of cp - 0x10000 because 0x10000 is a multiple of 0x400.
    store_utf16_unit(o, 0xD800 + ((cp - 0x10000) >> 10));
    store_utf16_unit(o + 2, 0xDC00 + (cp & 0x3FF));
    return 4;
}

}  // namespace

UTF8ToUTF16CharsetConverter::UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source)
    : UTF8ToUTF16CharsetConverter(locale, target, source, locale_utf8_row(locale)) {}

UTF8ToUTF16CharsetConverter::UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source, const CharsetInfo* utf8_row)
    : ToUTF16CharsetConverterBase(locale, target, source),
      utf8_row(utf8_row),
      block_decoder(utf8_block_decoder(charset_class_bits(utf8_row))) {
    // Valid only from the UTF-8 row into the native UTF-16 row.
    valid = is_pair(source, target) ? 1 : 0;
}

ZOR_CONV_RET UTF8ToUTF16CharsetConverter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                           const unsigned char** in, const unsigned char* in_end,
                                                           unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    const a_lax_utf8_form form = {charset_class_bits(utf8_row), UTF8_LAST_LEAD};
    // The output window has even length, so o < out_end leaves room for at least one code unit.
    while (i < in_end && o < out_end) {
        if (block_decoder != nullptr) {
            block_decoder(&o, out_end, &i, in_end);
            if (i >= in_end || o >= out_end) {
                break;
            }
        }
        // What blocks leave (every character where they do not apply) goes
        // one by one.
        const unsigned trail_count = lax_trail_count(form, *i);
        // A whole sequence is the lead byte plus trail_count bytes.
        if (static_cast<size_t>(in_end - i) < trail_count + 1) {
            break;  // cut by the end of the input: the staging base keeps it
        }
        const uint32_t cp = lax_decode(form, i, trail_count);
        // Under the option the illegal sequence is consumed before the stop; otherwise one
        // replacement unit is written and the loop steps past the sequence.
        if (cp > HIGHEST_CODE_POINT) {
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
    : FromUTF16CharsetConverterBase(locale, target, source),
      utf8_row(utf8_row),
      block_encoding(block_coding_available()) {
    // Valid only from the native UTF-16 row into the UTF-8 row.
    valid = is_pair(target, source) ? 1 : 0;
}

ZOR_CONV_RET UTF16ToUTF8CharsetConverter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                             const unsigned char** in, const unsigned char* in_end,
                                                             unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    // Two bytes of input make one code unit; an odd last byte is left to the staging base.
    while (in_end - i >= 2 && o < out_end) {
        if (block_encoding) {
            encode_utf16_blocks(&o, out_end, &i, in_end);
            if (in_end - i < 2 || o >= out_end) {
                break;
            }
        }
        // What blocks leave (every unit where they do not apply) goes one by one.
        uint32_t unit = load_utf16_unit(i);
        if (unit < 0x80) {
            *o++ = static_cast<unsigned char>(unit);
            i += 2;
            continue;
        }
        uint32_t cp = unit;
        size_t units = 1;
        // A low surrogate met first is always lone; a high one is paired only when a low one
        // follows.
        bool lone_surrogate = is_low_surrogate(unit);
        if (is_high_surrogate(unit)) {
            if (in_end - i < 4) {
                break;  // the partner is not in the input: the staging base keeps it
            }
            uint32_t next = load_utf16_unit(i + 2);
            if (is_low_surrogate(next)) {
                // Example: 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                units = 2;
            } else {
                // Only the high unit is taken as lone; the unit after it is converted on its own
                // in the next iteration.
                lone_surrogate = true;
            }
        }
        if (lone_surrogate) {
            status |= CONV_FLAG_ILLEGAL;
            // Under the option the lone unit is left unconsumed at *in.
            if (options & CONV_FLAG_ILLEGAL) {
                result = CONV_ILLEGAL_CHAR;
                break;
            }
            // A replacement that does not fit is left for the next call.
            if (out_end - o < static_cast<ptrdiff_t>(sizeof UTF8_REPLACEMENT)) {
                break;
            }
            std::memcpy(o, UTF8_REPLACEMENT, sizeof UTF8_REPLACEMENT);
            o += sizeof UTF8_REPLACEMENT;
            i += 2;
            continue;
        }
        const unsigned length = utf8_form_length(cp);
        if (static_cast<size_t>(out_end - o) < length) {
            break;  // the character does not fit
        }
        store_utf8_form(o, cp, length);
        o += length;
        i += 2 * units;
    }
    *out = o;
    *in = i;
    return result;
}
