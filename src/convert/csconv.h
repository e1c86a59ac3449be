// The converter contract: every converter is made for a (target, source) pair
// of character-set rows and is driven by repeated ContinueConvert calls that
// each take a piece of input and a piece of output space and advance both.
// A character cut by the end of an input piece stays inside the converter
// until the next piece comes.
//
// ContinueConvert(pivot, out, out_end, in, in_end, flush), for every converter:
// - *in and *out are advanced past what was consumed and produced; a call never
//   writes at or beyond out_end and never reads at or beyond in_end. Bytes
//   between the returned *out and out_end may have been overwritten (fast
//   paths store whole words).
// - flush = 0: an incomplete character at the end of the input is consumed into
//   the converter's pending state. flush = 1: no more input follows, so an
//   incomplete character is reported (CONV_FLAG_TRUNCATED) and substituted or
//   stopped on.
// - CONV_OK means the whole input was consumed and nothing waits to be
//   delivered; CONV_BUFFER_OVERRUN asks for another call with more output space.
//
// A conversion: Reset, any number of calls with flush = 0, then calls with
// flush = 1 until the result is CONV_OK or a stop code.
#pragma once

#include <cstdint>

#include "convert/conv_ret.h"
#include "core/buffer_sizes.h"
#include "locale/charset_info.h"

class UTLocale;

// The UTF-16 staging area of one conversion, owned by the caller and passed to
// every call of that conversion; only the pivot converter uses it. It must be
// empty (fill == data) when a conversion starts.
struct PivotBuffer {
    uint8_t data[PIVOT_BUFFER_SIZE];
    uint8_t* fill;  // end of the bytes staged in data

    PivotBuffer() : fill(data) {}
    PivotBuffer(const PivotBuffer&) = delete;
    PivotBuffer& operator=(const PivotBuffer&) = delete;
};

// Root of every converter. A converter is used by one thread at a time.
class CharsetConverterBase {
public:
    UTLocale* locale;  // whose tables and ICU binding the converter uses
    const CharsetInfo* source;
    const CharsetInfo* target;
    uint32_t valid;    // 1 when the converter can do its pair
    uint32_t status;   // CONV_FLAG_* bits met since the last Reset
    uint32_t options;  // CONV_FLAG_* bits that stop instead of substituting

    // Stores the three pointers; valid, status and options start at 0.
    CharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);
    virtual ~CharsetConverterBase() = default;
    CharsetConverterBase(const CharsetConverterBase&) = delete;
    CharsetConverterBase& operator=(const CharsetConverterBase&) = delete;

    // Starts a new conversion. The base clears the status bits; every
    // converter's Reset does so through it.
    virtual void Reset();

    // Converts [*in, in_end) into [*out, out_end) under the contract above.
    // Returns CONV_OK, CONV_BUFFER_OVERRUN or a stop code; *in and *out show
    // what was consumed and produced, also after a stop.
    virtual ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                         const void* in_end, unsigned flush) = 0;

    // 1 when the converter can detect illegal and unmappable characters, else 0.
    virtual unsigned support_reporting() const = 0;

    // 1 only for the converter that copies bytes unchanged, else 0.
    virtual unsigned is_identity() const;

    // True when nothing of the current conversion waits inside the converter
    // (no cut character, no undelivered bytes, no held stop code), so the
    // caller may convert the next input by other means and come back. False
    // also when the converter cannot tell, which is the base's answer.
    virtual bool is_idle() const;

    // The 256 native code units a converter turns each byte into when that
    // is all it does (owned by the locale), so a caller may apply the map
    // itself; NULL, the base's answer, for every other converter.
    virtual const uint16_t* single_byte_map() const;

    // Releases what the converter holds and clears its valid flag. The base
    // holds nothing: it only clears the flag.
    virtual void close();
};

// The row's class table (indexed by byte; it gives trail counts), or NULL
// when the row is null or has none.
const unsigned char* charset_class_bits(const CharsetInfo* row);

// The number of trail bytes that follow lead byte `lead` in the given row,
// from its class table. 0 when the row is null or has no class table.
unsigned charset_trail_count(const CharsetInfo* row, unsigned char lead);
