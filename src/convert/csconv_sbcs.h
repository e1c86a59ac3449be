// The converter from a single-byte character set into native UTF-16: every
// byte is replaced by its code unit from the set's 256-entry map, which the
// locale supplies. It handles odd output addresses itself, so it needs no
// staging base: a code unit cut by the end of the output has its second byte
// held for the next call.
#pragma once

#include <cstdint>

#include "convert/csconv.h"

class SBCSToUTF16MapCharsetConverter final : public CharsetConverterBase {
public:
    // Valid when the source has at most 1 byte per character, the target at
    // least 2, and the locale supplies the source's map. A null locale gives a
    // converter that is not valid.
    SBCSToUTF16MapCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The same over a 256-entry map the caller supplies (not owned; it must
    // outlive the converter): valid under the same row conditions when the map
    // is not null.
    SBCSToUTF16MapCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                   const uint16_t* map);

    // Clears the status bits and drops a held half code unit.
    void Reset() override;

    // Delivers a held half code unit first, then converts byte by byte while a
    // whole unit fits; with exactly one byte of space left it writes the first
    // byte of the next unit and holds the second. Returns CONV_BUFFER_OVERRUN
    // while input is left or a half unit is held, else CONV_OK. flush has no
    // effect, nothing is reported and the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // 0: every byte has a map entry.
    unsigned support_reporting() const override;

    // Forgets the map and clears the valid flag.
    void close() override;

    // True when no half code unit waits to be written.
    bool is_idle() const override;

    // The set's map; NULL once closed.
    const uint16_t* single_byte_map() const override;

private:
    const uint16_t* map;      // code unit of each byte; owned by the locale
    uint32_t half_unit_held;  // 1 when held_byte waits to be written
    unsigned char held_byte;  // second byte of a code unit cut by the end of the output
};
