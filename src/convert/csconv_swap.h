// The converter between the two byte orders of UTF-16: the two bytes of every
// code unit change places. It keeps a cut code unit (one input byte) and the
// byte of a unit cut by the end of the output itself.
#pragma once

#include <cstdint>

#include "convert/csconv.h"
#include "core/buffer_sizes.h"

class UTF16SwapEndianCharsetConverter : public CharsetConverterBase {
public:
    // Valid when target and source are the same non-null row, which the
    // factory hands to the copying converter first: for a real pair of byte
    // orders the factory takes ICU's converter instead.
    UTF16SwapEndianCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // Clears the status bits, the held input byte and the pending output.
    void Reset() override;

    // Delivers pending output first, then swaps the bytes of every whole code
    // unit; a single last input byte is held as the first byte of the next
    // unit, and the second byte of a unit cut by the end of the output becomes
    // pending output. With flush, a byte still held sets CONV_FLAG_TRUNCATED
    // and is replaced by the target row's substitution bytes (or stops the
    // call with CONV_TRUNCATED_CHAR under that option). Returns
    // CONV_BUFFER_OVERRUN while input is left or output is pending, else
    // CONV_OK. The pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // 0: only a cut code unit can be met.
    unsigned support_reporting() const override;

    uint32_t byte_held;  // 1 when held_byte is the first byte of the next code unit
    unsigned char held_byte;
    uint32_t pending_output_count;
    unsigned char pending_output[CONVERTER_PENDING_SIZE];
};
