// The converter for pairs with no direct converter: a converter into native
// UTF-16 chained with one out of it. The UTF-16 text between the two halves is
// staged in the caller's PivotBuffer, which keeps it from one call to the next.
#pragma once

#include "convert/csconv_halves.h"
#include "convert/csconv_sbcs_utf8.h"

class PivotCharsetConverter : public CharsetConverterBase {
public:
    // Builds the half into native UTF-16 for the source and, when there is
    // one, the half out of it for the target (with last_resort, the
    // last-resort converters stand in for halves nothing else can do). Valid
    // when both rows are given, neither is native UTF-16 and both halves are
    // valid. A first half without a second is destroyed.
    PivotCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source, unsigned last_resort);

    // Destroys both halves (closing what they hold).
    ~PivotCharsetConverter() override;

    // Resets both halves and the status bits for a new conversion.
    void Reset() override;

    // Converts [*in, in_end) into [*out, out_end) through `pivot`, which must
    // be empty when a conversion starts and is passed unchanged to every call
    // of it. The first half fills the pivot, the second drains it into the
    // output, in turns until neither makes progress; the second half is
    // flushed only once the first has drained. Returns CONV_OK only when all
    // input was consumed and nothing waits to be delivered (a cut character
    // may be kept when not flushing), CONV_BUFFER_OVERRUN when the output is
    // full with work left, a half's stop code once the text converted before
    // it has been delivered, CONV_FATAL when no half can be built or neither
    // makes progress with output space left. The status bits become the union
    // of both halves' bits.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // 1 when both halves can detect bad characters, else 0.
    unsigned support_reporting() const override;

    // Closes both halves and clears the valid flag.
    void close() override;

    CharsetConverterBase* to_utf16;    // the first half in to_utf16_storage, or NULL
    CharsetConverterBase* from_utf16;  // the second half in from_utf16_storage, or NULL
    // A single-byte map into UTF-8 skips the pivot text whenever both halves
    // are idle (usable only for that pair); see convert_whole_fills.
    SBCSToUTF8Shortcut sbcs_to_utf8;

private:
    // A half's stop code, returned once the pivot text before it is delivered.
    ZOR_CONV_RET held_stop;
    a_converter_storage<TO_UTF16_CONVERTER_SIZE> to_utf16_storage;
    a_converter_storage<FROM_UTF16_CONVERTER_SIZE> from_utf16_storage;

    // Prepares the shortcut when the first half only maps single bytes and
    // the second writes UTF-8.
    void prepare_shortcut();

    // True when neither half nor the pivot text holds anything back, so the
    // shortcut may take the next input.
    bool halves_idle(const PivotBuffer& pivot) const;

    // Converts through the shortcut the pivot fills (the input the first half
    // takes into the empty pivot text) that the second half would write
    // straight to the output, whole: while it has STAGED_MIN_DIRECT_OUTPUT
    // bytes of room and the whole fill fits. The first fill that does not fit
    // is left to the halves, so every call ends with the cursors and pending
    // bytes the halves alone would leave.
    void convert_whole_fills(const PivotBuffer& pivot, unsigned char** out, const unsigned char* out_end,
                             const unsigned char** in, const unsigned char* in_end) const;
};
