// CESU-8 into and out of native UTF-16: every code unit, a surrogate included,
// is its own 1- to 3-byte sequence. Leads 0xC0-0xEF take their trail counts
// from the "CESU-8" row's class table; every other byte becomes the code unit
// of the same value. Nothing is ever reported.
#pragma once

#include "convert/csconv_staging.h"

class CESU8ToUTF16CharsetConverter : public ToUTF16CharsetConverterBase {
public:
    // Valid when the source has id 57 (CESU-8) and the target id 55 (native
    // UTF-16). Trail counts come from the locale's "CESU-8" row (none without
    // a locale: 0xC0-0xEF then have no trail bytes and give their low 6 bits).
    CESU8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The same with the row whose class table gives the trail counts.
    CESU8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                 const CharsetInfo* cesu8_row);

    // Decodes [*in, in_end) into [*out, out_end), one code unit per sequence,
    // trail bytes unchecked; stops before a sequence cut by in_end. Returns CONV_OK.
    ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                  const unsigned char* in_end, unsigned flush) override;

    const CharsetInfo* cesu8_row;
};

class UTF16ToCESU8CharsetConverter : public FromUTF16CharsetConverterBase {
public:
    // Valid when the target has id 57 (CESU-8) and the source id 55 (native UTF-16).
    UTF16ToCESU8CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The same with an explicit "CESU-8" row.
    UTF16ToCESU8CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                 const CharsetInfo* cesu8_row);

    // Encodes every code unit of [*in, in_end) on its own (1 byte below 0x80,
    // 2 below 0x800, else 3); stops before a unit that does not fit. Returns CONV_OK.
    ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                    const unsigned char* in_end, unsigned flush) override;

    const CharsetInfo* cesu8_row;
};
