/*
 * Copies bytes unchanged between a character set and itself. The constructor marks the converter
 * valid only when one non-null row is both target and source. Each call then copies as many bytes
 * as both the output room and the remaining input allow, and moves both cursors by that count.
 */
#include "convert/csconv_identity.h"

#include <cstring>

IdentityCharsetConverter::IdentityCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                   const CharsetInfo* source)
    : CharsetConverterBase(locale, target, source) {
    valid = (target != nullptr && target == source) ? 1 : 0;
}

ZOR_CONV_RET IdentityCharsetConverter::ContinueConvert(PivotBuffer&, void** out, const void* out_end, const void** in,
                                                       const void* in_end, unsigned) {
    auto* o = static_cast<unsigned char*>(*out);
    const auto* i = static_cast<const unsigned char*>(*in);
    const auto* o_end = static_cast<const unsigned char*>(out_end);
    const auto* i_end = static_cast<const unsigned char*>(in_end);
    // A cursor at or past its end counts as zero bytes, so reversed pointers copy nothing instead
    // of wrapping.
    size_t room = o < o_end ? static_cast<size_t>(o_end - o) : 0;
    size_t available = i < i_end ? static_cast<size_t>(i_end - i) : 0;
    size_t count = room < available ? room : available;
    if (count > 0) {
        std::memcpy(o, i, count);
    }
    *out = o + count;
    *in = i + count;
    // Example: 10 input bytes into 4 bytes of room copies 4 and leaves 6, returning
    // CONV_BUFFER_OVERRUN; empty input returns CONV_OK.
    return count < available ? CONV_BUFFER_OVERRUN : CONV_OK;
}

unsigned IdentityCharsetConverter::support_reporting() const { return 0; }

unsigned IdentityCharsetConverter::is_identity() const { return 1; }
