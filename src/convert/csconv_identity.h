// The converter between a character set and itself: a plain copy.
#pragma once

#include "convert/csconv.h"

class IdentityCharsetConverter : public CharsetConverterBase {
public:
    // Valid when target and source are the same (non-null) row.
    IdentityCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // Copies as many bytes as both the input and the output space allow.
    // Returns CONV_BUFFER_OVERRUN when input is left over, else CONV_OK;
    // flush has no effect and the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // 0: a copy meets no bad characters.
    unsigned support_reporting() const override;

    // 1.
    unsigned is_identity() const override;
};
