// The converters the factory falls back on when no other converter can do a
// pair: ASCII passes, every other character is replaced (U+FFFD into UTF-16,
// the target row's substitution bytes out of it) and reported as unmappable.
// They are never valid, so a holder that uses them reports the pair as not
// supported but still converts.
#pragma once

#include "convert/csconv_staging.h"

class ToUTF16LastResortCharsetConverter : public ToUTF16CharsetConverterBase {
public:
    // Never valid.
    ToUTF16LastResortCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // A byte below 0x80 becomes its code unit. A byte from 0x80 begins a
    // character of 1 + its trail count (from the source row's class table)
    // bytes: stops before it when the character is cut by in_end; otherwise
    // sets CONV_FLAG_UNMAPPABLE and writes U+FFFD for the whole character, or,
    // under that option, stops with CONV_UNMAPPABLE_CHAR just after its first byte.
    ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                  const unsigned char* in_end, unsigned flush) override;
};

class FromUTF16LastResortCharsetConverter : public FromUTF16CharsetConverterBase {
public:
    // Never valid.
    FromUTF16LastResortCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // A code unit below 0x80 becomes its byte; any other character (a
    // surrogate pair counts as one) sets CONV_FLAG_UNMAPPABLE and becomes the
    // target row's substitution bytes, or, under that option, stops the call
    // with CONV_UNMAPPABLE_CHAR after it. A high surrogate followed by a unit
    // that is not a low surrogate also sets CONV_FLAG_ILLEGAL (stopping before
    // it with CONV_ILLEGAL_CHAR under that option). Stops before a high
    // surrogate whose partner is not in the input and before substitution
    // bytes that do not fit.
    ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                    const unsigned char* in_end, unsigned flush) override;
};
