// The converters that convert through ICU, into and out of native UTF-16, for
// any character set ICU knows by the row's ICU converter name. The staging
// bases feed them aligned windows. Into UTF-16, ICU keeps a character cut by
// the end of an input piece inside its own converter state; out of UTF-16, a
// high surrogate at the end of a window is left to the staging base, as the
// built-in converters leave it. Converted bytes that do not fit a window stay
// in ICU's overflow buffer until the next call. Bad characters are reported to
// this object's ICU error callback, which records them in the status bits and
// stops under the matching option, else hands them to the callback it
// replaced (ICU's substitution).
#pragma once

#include "convert/csconv_staging.h"
#include "runtime_locale/uticu.h"

// What one direction of ICU conversion needs that the other does not: the
// staging base, ICU's callback type and the calls that install the callback
// and reset the state of that direction.
struct ICUToUnicode {
    using StagingBase = ToUTF16CharsetConverterBase;
    using Callback = UConverterToUCallback;
    // The row whose ICU converter is opened: the source.
    static const CharsetInfo* converted_row(const CharsetInfo* target, const CharsetInfo* source);
    static void set_callback(UTICU* icu, UConverter* converter, Callback callback, const void* context,
                             Callback* saved_callback, const void** saved_context, UErrorCode* error);
    static void reset(UTICU* icu, UConverter* converter);
};

struct ICUFromUnicode {
    using StagingBase = FromUTF16CharsetConverterBase;
    using Callback = UConverterFromUCallback;
    // The row whose ICU converter is opened: the target.
    static const CharsetInfo* converted_row(const CharsetInfo* target, const CharsetInfo* source);
    static void set_callback(UTICU* icu, UConverter* converter, Callback callback, const void* context,
                             Callback* saved_callback, const void** saved_context, UErrorCode* error);
    static void reset(UTICU* icu, UConverter* converter);
};

// The ICU converter an ICU charset converter holds, for either direction: its
// opening with fallbacks and an error callback, its reset and its close.
template <class Direction>
class ICUCharsetConverter : public Direction::StagingBase {
public:
    // Opens the ICU converter of the converted row's ICU name through `icu`
    // (not owned; it must outlive this object), with fallback mappings on and
    // `on_error` installed with this object as its context. Valid only when the
    // converter opened and every step answered exactly 0: a warning also leaves
    // it invalid (a converter that opened is then still held until close).
    ICUCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source, UTICU* icu,
                        typename Direction::Callback on_error);

    // Closes the ICU converter.
    ~ICUCharsetConverter() override;

    // The base's reset, then ICU's state of this direction is cleared for a new text.
    void Reset() override;

    // Closes the ICU converter when it is open and clears the valid flag.
    void close() override;

    // False: ICU does not show what its own state holds.
    bool is_idle() const override;

    UConverter* converter;
    UTICU* icu;
    typename Direction::Callback saved_callback;
    const void* saved_context;
    // The last ICU call filled its window: ICU may hold bytes of it.
    bool output_may_wait;

private:
    // output_may_wait: the base asks ICU again before it answers CONV_OK.
    bool converter_holds_output() const override;
};

extern template class ICUCharsetConverter<ICUToUnicode>;
extern template class ICUCharsetConverter<ICUFromUnicode>;

// Converts the source row's bytes into native UTF-16 through ICU.
class ToUTF16ICUCharsetConverter : public ICUCharsetConverter<ICUToUnicode> {
public:
    // Opens the source row's ICU converter with this class's on_error.
    ToUTF16ICUCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source, UTICU* icu);

    // One ICU conversion call from [*in, in_end) into [*out, out_end); both
    // cursors show what ICU consumed and produced, also after an error.
    // Returns ICU's status as a ZOR_CONV_RET (CONV_BUFFER_OVERRUN when the
    // output filled, CONV_FATAL for ICU failures without a conversion meaning).
    ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                  const unsigned char* in_end, unsigned flush) override;

    // ICU's error callback; context is the converter object. Records the bad
    // character in the status bits; returns leaving ICU's error set (which
    // stops the conversion) when the matching option is set, else passes the
    // call on to the callback it replaced.
    static void on_error(const void* context, UConverterToUnicodeArgs* args, const char* code_units, int32_t length,
                         UConverterCallbackReason reason, UErrorCode* status);
};

// Converts native UTF-16 into the target row's bytes through ICU; the twin of
// ToUTF16ICUCharsetConverter.
class FromUTF16ICUCharsetConverter : public ICUCharsetConverter<ICUFromUnicode> {
public:
    // Opens the target row's ICU converter with this class's on_error.
    FromUTF16ICUCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source, UTICU* icu);

    // As ToUTF16ICUCharsetConverter::to_utf16_aligned, out of UTF-16; a high
    // surrogate that ends the input is not offered to ICU (the staging base
    // keeps it until its low surrogate comes or the text ends).
    ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                    const unsigned char* in_end, unsigned flush) override;

    // As ToUTF16ICUCharsetConverter::on_error, with ICU's from-Unicode arguments.
    static void on_error(const void* context, UConverterFromUnicodeArgs* args, const UChar* code_units, int32_t length,
                         UChar32 code_point, UConverterCallbackReason reason, UErrorCode* status);
};
