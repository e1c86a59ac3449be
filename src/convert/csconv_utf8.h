// UTF-8 into and out of native UTF-16. The decoder is lax: trail bytes are not
// checked, so overlong forms and encoded surrogates decode like any other
// sequence, and a byte that starts no sequence (ASCII, a stray trail byte,
// 0xF5-0xFF) becomes the code unit of the same value. Trail counts come from
// the "UTF-8" row's class table.
#pragma once

#include "convert/csconv_staging.h"
#include "platform/simd_utf8_block.h"

class UTF8ToUTF16CharsetConverter : public ToUTF16CharsetConverterBase {
public:
    // Valid when the source has id 54 (UTF-8) and the target id 55 (native
    // UTF-16). Trail counts come from the locale's "UTF-8" row (none without a
    // locale: 0xC0-0xF4 then have no trail bytes and give their low 6 bits).
    UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The same with the row whose class table gives the trail counts.
    UTF8ToUTF16CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                const CharsetInfo* utf8_row);

    // Decodes [*in, in_end) into [*out, out_end); stops before a sequence cut
    // by in_end and before one whose code units do not fit. A code point above
    // U+10FFFF sets CONV_FLAG_ILLEGAL and becomes U+FFFD, or, under that
    // option, is consumed and stops the call with CONV_ILLEGAL_CHAR.
    ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                  const unsigned char* in_end, unsigned flush) override;

    const CharsetInfo* utf8_row;
    // Where the row gives the usual sequence lengths, the block decoder that
    // takes text ahead of the character decoder (the widest this processor
    // runs); NULL decodes character by character.
    a_utf8_block_decoder block_decoder;
};

class UTF16ToUTF8CharsetConverter final : public FromUTF16CharsetConverterBase {
public:
    // Valid when the target has id 54 (UTF-8) and the source id 55 (native UTF-16).
    UTF16ToUTF8CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The same with an explicit "UTF-8" row.
    UTF16ToUTF8CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                const CharsetInfo* utf8_row);

    // Encodes [*in, in_end) into [*out, out_end); a surrogate pair gives one
    // 4-byte character. Stops before a high surrogate whose partner is not in
    // the input and before a character that does not fit. A lone surrogate
    // sets CONV_FLAG_ILLEGAL and becomes EF BF BD, or, under that option,
    // stops the call before it with CONV_ILLEGAL_CHAR.
    ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                    const unsigned char* in_end, unsigned flush) override;

    const CharsetInfo* utf8_row;
    // This processor can encode text a block at a time.
    bool block_encoding;
};
