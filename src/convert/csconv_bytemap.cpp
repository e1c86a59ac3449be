/*
 * Converts between two single-byte character sets by looking up each input byte in a 256-byte
 * table that comes from the locale or from the caller. The converter is valid only when both rows
 * use one byte per character and a table exists. Each call maps as many bytes as both the input
 * and the output space allow. After close the table is gone, so later calls refuse input.
 */
#include "convert/csconv_bytemap.h"

#include <cstddef>

#include "convert/csconv_locale_access.h"

namespace {

bool both_single_byte(const CharsetInfo* target, const CharsetInfo* source) {
    return target != nullptr && source != nullptr && target->max_bytes_per_char == 1 && source->max_bytes_per_char == 1;
}

}  // namespace

BytemapCharsetConverter::BytemapCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source)
    : BytemapCharsetConverter(
          locale, target, source,
          both_single_byte(target, source) ? locale_conversion_table(locale, target, source) : nullptr) {}

BytemapCharsetConverter::BytemapCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                                 const unsigned char* table)
    : CharsetConverterBase(locale, target, source), table(table) {
    valid = (both_single_byte(target, source) && table != nullptr) ? 1 : 0;
}

ZOR_CONV_RET BytemapCharsetConverter::ContinueConvert(PivotBuffer&, void** out, const void* out_end, const void** in,
                                                      const void* in_end, unsigned) {
    auto* o = static_cast<unsigned char*>(*out);
    const auto* i = static_cast<const unsigned char*>(*in);
    const auto* o_end = static_cast<const unsigned char*>(out_end);
    const auto* i_end = static_cast<const unsigned char*>(in_end);
    // A reversed range counts as empty instead of wrapping to a huge size_t.
    size_t room = o < o_end ? static_cast<size_t>(o_end - o) : 0;
    size_t available = i < i_end ? static_cast<size_t>(i_end - i) : 0;
    // A closed converter has no table: refuse rather than claim progress.
    if (table == nullptr) {
        return available > 0 ? CONV_FATAL : CONV_OK;
    }
    size_t count = room < available ? room : available;
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        o[k] = table[i[k]];
        o[k + 1] = table[i[k + 1]];
        o[k + 2] = table[i[k + 2]];
        o[k + 3] = table[i[k + 3]];
    }
    for (; k < count; ++k) {
        o[k] = table[i[k]];
    }
    *out = o + count;
    *in = i + count;
    // Example: with 10 input bytes and 6 bytes of room, 6 bytes are mapped and CONV_BUFFER_OVERRUN
    // is returned; the next call resumes at the seventh byte.
    return count < available ? CONV_BUFFER_OVERRUN : CONV_OK;
}

unsigned BytemapCharsetConverter::support_reporting() const { return 0; }

void BytemapCharsetConverter::close() {
    valid = 0;
    table = nullptr;
}
