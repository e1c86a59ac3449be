#include "convert/csconv_icu.h"

#include "convert/utf16_units.h"

namespace {

// ICU's status after a conversion call, as a conversion result: success and
// warnings are CONV_OK; the character and buffer failures have their own codes.
ZOR_CONV_RET UErrorCode_to_ZOR_CONV_RET(UErrorCode error) {
    if (error <= U_ZERO_ERROR) return CONV_OK;
    switch (error) {
        case U_INVALID_CHAR_FOUND:
            return CONV_UNMAPPABLE_CHAR;
        case U_TRUNCATED_CHAR_FOUND:
            return CONV_TRUNCATED_CHAR;
        case U_ILLEGAL_CHAR_FOUND:
            return CONV_ILLEGAL_CHAR;
        case U_BUFFER_OVERFLOW_ERROR:
            return CONV_BUFFER_OVERRUN;
        default:
            return CONV_FATAL;
    }
}

// ICU answers a call that filled its target with U_BUFFER_OVERFLOW_ERROR; the
// rest of a character cut by the target's end then waits in its overflow buffer.
bool filled_its_target(UErrorCode error) { return error == U_BUFFER_OVERFLOW_ERROR; }

// The end of the whole code units in [begin, end) that ICU may take: a high
// surrogate at the end waits for its low surrogate.
const UChar* end_before_cut_pair(const UChar* begin, const UChar* end) {
    if (end > begin && is_high_surrogate(end[-1])) {
        return end - 1;
    }
    return end;
}

// The row's ICU converter name, or NULL when there is no row or it has none
// (ICU would open its default converter for a NULL name).
const char* icu_converter_name(const CharsetInfo* row) {
    if (row == nullptr || row->icu_label == nullptr) return nullptr;
    return row->icu_label->label;
}

// Records a bad character reported by ICU in the converter's status bits.
// An unassigned character counts as unmappable only, as with every other
// converter; malformed input counts as illegal. Returns true when the
// matching option asks to stop there.
bool record_bad_character(CharsetConverterBase& converter, UConverterCallbackReason reason) {
    uint32_t flag = 0;
    if (reason == UCNV_UNASSIGNED) {
        flag = CONV_FLAG_UNMAPPABLE;
    } else if (reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
        flag = CONV_FLAG_ILLEGAL;
    } else {
        return false;
    }
    converter.status |= flag;
    return (converter.options & flag) != 0;
}

}  // namespace

const CharsetInfo* ICUToUnicode::converted_row(const CharsetInfo*, const CharsetInfo* source) { return source; }

void ICUToUnicode::set_callback(UTICU* icu, UConverter* converter, Callback callback, const void* context,
                                Callback* saved_callback, const void** saved_context, UErrorCode* error) {
    icu->ucnv_setToUCallBack(converter, callback, context, saved_callback, saved_context, error);
}

void ICUToUnicode::reset(UTICU* icu, UConverter* converter) { icu->ucnv_resetToUnicode(converter); }

const CharsetInfo* ICUFromUnicode::converted_row(const CharsetInfo* target, const CharsetInfo*) { return target; }

void ICUFromUnicode::set_callback(UTICU* icu, UConverter* converter, Callback callback, const void* context,
                                  Callback* saved_callback, const void** saved_context, UErrorCode* error) {
    icu->ucnv_setFromUCallBack(converter, callback, context, saved_callback, saved_context, error);
}

void ICUFromUnicode::reset(UTICU* icu, UConverter* converter) { icu->ucnv_resetFromUnicode(converter); }

template <class Direction>
ICUCharsetConverter<Direction>::ICUCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                    const CharsetInfo* source, UTICU* icu,
                                                    typename Direction::Callback on_error)
    : Direction::StagingBase(locale, target, source),
      converter(nullptr),
      icu(icu),
      saved_callback(nullptr),
      saved_context(nullptr),
      output_may_wait(false) {
    const char* name = icu_converter_name(Direction::converted_row(target, source));
    if (icu == nullptr || name == nullptr) return;
    UErrorCode error = U_ZERO_ERROR;
    converter = icu->ucnv_open(name, &error);
    if (converter == nullptr) return;
    icu->ucnv_setFallback(converter, 1);
    Direction::set_callback(icu, converter, on_error, this, &saved_callback, &saved_context, &error);
    this->valid = error == U_ZERO_ERROR ? 1 : 0;
}

template <class Direction>
ICUCharsetConverter<Direction>::~ICUCharsetConverter() {
    ICUCharsetConverter::close();
}

template <class Direction>
void ICUCharsetConverter<Direction>::Reset() {
    Direction::StagingBase::Reset();
    output_may_wait = false;
    if (converter != nullptr) Direction::reset(icu, converter);
}

template <class Direction>
bool ICUCharsetConverter<Direction>::converter_holds_output() const {
    return output_may_wait;
}

template <class Direction>
bool ICUCharsetConverter<Direction>::is_idle() const {
    return false;
}

template <class Direction>
void ICUCharsetConverter<Direction>::close() {
    if (converter != nullptr) icu->ucnv_close(converter);
    converter = nullptr;
    this->valid = 0;
}

template class ICUCharsetConverter<ICUToUnicode>;
template class ICUCharsetConverter<ICUFromUnicode>;

ToUTF16ICUCharsetConverter::ToUTF16ICUCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                       const CharsetInfo* source, UTICU* icu)
    : ICUCharsetConverter(locale, target, source, icu, &on_error) {}

ZOR_CONV_RET ToUTF16ICUCharsetConverter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                          const unsigned char** in, const unsigned char* in_end,
                                                          unsigned flush) {
    UErrorCode error = U_ZERO_ERROR;
    // The staging base hands over even addresses and windows of even length.
    UChar* target = reinterpret_cast<UChar*>(*out);
    const char* source = reinterpret_cast<const char*>(*in);
    icu->ucnv_toUnicode(converter, &target, reinterpret_cast<const UChar*>(out_end), &source,
                        reinterpret_cast<const char*>(in_end), nullptr, flush != 0 ? 1 : 0, &error);
    *out = reinterpret_cast<unsigned char*>(target);
    *in = reinterpret_cast<const unsigned char*>(source);
    output_may_wait = filled_its_target(error);
    return UErrorCode_to_ZOR_CONV_RET(error);
}

void ToUTF16ICUCharsetConverter::on_error(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                                          int32_t length, UConverterCallbackReason reason, UErrorCode* status) {
    auto* self = static_cast<ToUTF16ICUCharsetConverter*>(const_cast<void*>(context));
    if (record_bad_character(*self, reason)) return;
    if (self->saved_callback != nullptr) {
        self->saved_callback(self->saved_context, args, code_units, length, reason, status);
    }
}

FromUTF16ICUCharsetConverter::FromUTF16ICUCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                           const CharsetInfo* source, UTICU* icu)
    : ICUCharsetConverter(locale, target, source, icu, &on_error) {}

ZOR_CONV_RET FromUTF16ICUCharsetConverter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                              const unsigned char** in, const unsigned char* in_end,
                                                              unsigned flush) {
    UErrorCode error = U_ZERO_ERROR;
    // The staging base hands over code units at even addresses, whole units only.
    char* target = reinterpret_cast<char*>(*out);
    const UChar* source = reinterpret_cast<const UChar*>(*in);
    const UChar* source_end = end_before_cut_pair(source, reinterpret_cast<const UChar*>(in_end));
    icu->ucnv_fromUnicode(converter, &target, reinterpret_cast<const char*>(out_end), &source, source_end, nullptr,
                          flush != 0 ? 1 : 0, &error);
    *out = reinterpret_cast<unsigned char*>(target);
    *in = reinterpret_cast<const unsigned char*>(source);
    output_may_wait = filled_its_target(error);
    return UErrorCode_to_ZOR_CONV_RET(error);
}

void FromUTF16ICUCharsetConverter::on_error(const void* context, UConverterFromUnicodeArgs* args,
                                            const UChar* code_units, int32_t length, UChar32 code_point,
                                            UConverterCallbackReason reason, UErrorCode* status) {
    auto* self = static_cast<FromUTF16ICUCharsetConverter*>(const_cast<void*>(context));
    if (record_bad_character(*self, reason)) return;
    if (self->saved_callback != nullptr) {
        self->saved_callback(self->saved_context, args, code_units, length, code_point, reason, status);
    }
}
