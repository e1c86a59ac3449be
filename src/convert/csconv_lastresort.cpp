/*
 * Replaces everything but ASCII in both directions. Into UTF-16, each byte below 0x80 becomes one
 * code unit. Each longer character, sized from the source row's trail count, becomes a single
 * U+FFFD. Out of UTF-16, ASCII units become single bytes, and every other character becomes the
 * target row's substitution bytes. Both directions set the shared status bits on each replacement,
 * and they stop early when the options ask for it.
 */
#include "convert/csconv_lastresort.h"

#include <cstddef>
#include <cstring>

#include "convert/utf16_units.h"

ToUTF16LastResortCharsetConverter::ToUTF16LastResortCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                                     const CharsetInfo* source)
    : ToUTF16CharsetConverterBase(locale, target, source) {}

ZOR_CONV_RET ToUTF16LastResortCharsetConverter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                                 const unsigned char** in, const unsigned char* in_end,
                                                                 unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    while (i < in_end && o < out_end) {
        unsigned char lead = *i;
        if (lead < 0x80) {
            store_utf16_unit(o, lead);
            o += 2;
            ++i;
            continue;
        }
        // Example: a lead byte with a trail count of 2 starts a 3-byte character, which is
        // replaced only when all 3 bytes are before in_end.
        size_t length = charset_trail_count(source, lead) + 1;
        if (static_cast<size_t>(in_end - i) < length) {
            break;  // cut by the end of the input: the staging base keeps it
        }
        // The bit is set before the option check, so the caller sees it whether the call stops
        // here or goes on.
        status |= CONV_FLAG_UNMAPPABLE;
        if (options & CONV_FLAG_UNMAPPABLE) {
            // Only the lead byte is consumed, so the next call resumes at the byte after it.
            ++i;
            result = CONV_UNMAPPABLE_CHAR;
            break;
        }
        store_utf16_unit(o, REPLACEMENT_CHARACTER);
        o += 2;
        i += length;
    }
    *out = o;
    *in = i;
    return result;
}

FromUTF16LastResortCharsetConverter::FromUTF16LastResortCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                                         const CharsetInfo* source)
    : FromUTF16CharsetConverterBase(locale, target, source) {}

ZOR_CONV_RET FromUTF16LastResortCharsetConverter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                                     const unsigned char** in,
                                                                     const unsigned char* in_end, unsigned) {
    unsigned char* o = *out;
    const unsigned char* i = *in;
    size_t substitution_length = 0;
    // A null target leaves the length at 0. A length larger than the substitution array is
    // clamped, so the copy below never reads past the array.
    if (target != nullptr) {
        substitution_length = target->substitution_length;
        if (substitution_length > sizeof target->substitution) {
            substitution_length = sizeof target->substitution;
        }
    }
    ZOR_CONV_RET result = CONV_OK;
    // A code unit needs two bytes, so a lone trailing byte stays unread for the next call.
    while (in_end - i >= 2 && o < out_end) {
        uint32_t unit = load_utf16_unit(i);
        if (unit < 0x80) {
            *o++ = static_cast<unsigned char>(unit);
            i += 2;
            continue;
        }
        size_t units = 1;
        if (is_high_surrogate(unit)) {
            // A high surrogate needs its partner's two bytes as well, four bytes in all.
            if (in_end - i < 4) {
                break;  // the partner is not in the input: the staging base keeps it
            }
            if (is_low_surrogate(load_utf16_unit(i + 2))) {
                units = 2;
            } else {
                status |= CONV_FLAG_ILLEGAL;
                if (options & CONV_FLAG_ILLEGAL) {
                    result = CONV_ILLEGAL_CHAR;
                    break;
                }
            }
        }
        // The check comes before anything is consumed. Example: 2 substitution bytes with 1 byte
        // of room ends the call with the character still unread.
        if (static_cast<size_t>(out_end - o) < substitution_length) {
            break;  // the substitution bytes do not fit
        }
        status |= CONV_FLAG_UNMAPPABLE;
        // The character is consumed before the option check. A surrogate pair advances 4 bytes, so
        // a stopped call resumes after it.
        i += 2 * units;
        if (options & CONV_FLAG_UNMAPPABLE) {
            result = CONV_UNMAPPABLE_CHAR;
            break;
        }
        std::memcpy(o, target->substitution, substitution_length);
        o += substitution_length;
    }
    *out = o;
    *in = i;
    return result;
}
