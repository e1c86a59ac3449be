#include "convert/csconv_sbcs.h"

#include <cstddef>
#include <cstring>

#include "convert/csconv_locale_access.h"

namespace {

bool rows_fit(const CharsetInfo* target, const CharsetInfo* source) {
    return target != nullptr && source != nullptr && source->max_bytes_per_char == 1 && target->min_bytes_per_char >= 2;
}

}  // namespace

SBCSToUTF16MapCharsetConverter::SBCSToUTF16MapCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                               const CharsetInfo* source)
    : SBCSToUTF16MapCharsetConverter(locale, target, source,
                                     rows_fit(target, source) ? locale_sbcs_to_utf16_map(locale, source) : nullptr) {}

SBCSToUTF16MapCharsetConverter::SBCSToUTF16MapCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                               const CharsetInfo* source, const uint16_t* map)
    : CharsetConverterBase(locale, target, source), map(map), half_unit_held(0), held_byte(0) {
    valid = (rows_fit(target, source) && map != nullptr) ? 1 : 0;
}

void SBCSToUTF16MapCharsetConverter::Reset() {
    CharsetConverterBase::Reset();
    half_unit_held = 0;
}

ZOR_CONV_RET SBCSToUTF16MapCharsetConverter::ContinueConvert(PivotBuffer&, void** out, const void* out_end,
                                                             const void** in, const void* in_end, unsigned) {
    auto* o = static_cast<unsigned char*>(*out);
    const auto* i = static_cast<const unsigned char*>(*in);
    const auto* o_end = static_cast<const unsigned char*>(out_end);
    const auto* i_end = static_cast<const unsigned char*>(in_end);
    auto finish = [&](ZOR_CONV_RET result) {
        *out = o;
        *in = i;
        return result;
    };
    // A closed converter has no map: refuse rather than claim progress.
    if (map == nullptr) {
        return finish(i < i_end ? CONV_FATAL : CONV_OK);
    }

    if (half_unit_held && o < o_end) {
        *o++ = held_byte;
        half_unit_held = 0;
    }
    size_t room = o < o_end ? static_cast<size_t>(o_end - o) : 0;
    size_t available = i < i_end ? static_cast<size_t>(i_end - i) : 0;
    size_t units = room / 2 < available ? room / 2 : available;
    // Each unit is stored as two bytes in native order, whatever the alignment.
    // The map is read through a local so that the byte stores cannot make the
    // loop fetch it again; eight bytes go per round.
    const uint16_t* const units_of = map;
    size_t k = 0;
    for (; k + 8 <= units; k += 8) {
        uint16_t block[8];
        for (size_t b = 0; b < 8; ++b) {
            block[b] = units_of[i[k + b]];
        }
        std::memcpy(o + 2 * k, block, sizeof block);
    }
    for (; k < units; ++k) {
        std::memcpy(o + 2 * k, &units_of[i[k]], sizeof(uint16_t));
    }
    o += 2 * units;
    i += units;

    if (i >= i_end) {
        return finish(half_unit_held ? CONV_BUFFER_OVERRUN : CONV_OK);
    }
    if (o >= o_end) {
        return finish(CONV_BUFFER_OVERRUN);
    }
    // One byte of space left: write the first byte of the next unit, hold the second.
    unsigned char unit_bytes[2];
    std::memcpy(unit_bytes, &map[*i++], sizeof unit_bytes);
    *o++ = unit_bytes[0];
    held_byte = unit_bytes[1];
    half_unit_held = 1;
    return finish(CONV_BUFFER_OVERRUN);
}

unsigned SBCSToUTF16MapCharsetConverter::support_reporting() const { return 0; }

void SBCSToUTF16MapCharsetConverter::close() {
    map = nullptr;
    valid = 0;
}

bool SBCSToUTF16MapCharsetConverter::is_idle() const { return !half_unit_held; }

const uint16_t* SBCSToUTF16MapCharsetConverter::single_byte_map() const { return map; }
