// The converter between two single-byte character sets: every byte is replaced
// by its entry in a 256-byte table that the locale supplies for the pair.
#pragma once

#include "convert/csconv.h"

class BytemapCharsetConverter : public CharsetConverterBase {
public:
    // Valid when both rows have at most 1 byte per character and the locale
    // supplies a conversion table for the pair (from the conversion-table file
    // or ICU). A null locale gives a converter that is not valid.
    BytemapCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The same over a table the caller supplies (not owned; it must outlive the
    // converter): valid when both rows have at most 1 byte per character and
    // the table is not null.
    BytemapCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                            const unsigned char* table);

    // Replaces min(output space, input available) bytes through the table.
    // Without a table (closed) it refuses input with CONV_FATAL.
    // Returns CONV_BUFFER_OVERRUN when input is left over, else CONV_OK; flush
    // has no effect, nothing is reported and the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // 0: every byte has a table entry.
    unsigned support_reporting() const override;

    // Clears the valid flag and forgets the table.
    void close() override;

    const unsigned char* table;  // source byte to target byte; owned by the locale
};
