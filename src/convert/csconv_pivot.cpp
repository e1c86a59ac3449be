#include "convert/csconv_pivot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/csconv_locale_access.h"

PivotCharsetConverter::PivotCharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source,
                                             unsigned last_resort)
    : CharsetConverterBase(locale, target, source), to_utf16(nullptr), from_utf16(nullptr), held_stop(CONV_OK) {
    if (source == nullptr || target == nullptr || source->id == CHARSET_ID_UTF16_NATIVE ||
        target->id == CHARSET_ID_UTF16_NATIVE) {
        return;
    }
    const CharsetInfo* native_utf16 = locale_native_utf16_row(locale);
    to_utf16 = create_to_utf16_half(locale, to_utf16_storage.bytes, native_utf16, source, last_resort);
    if (to_utf16 == nullptr) {
        return;
    }
    from_utf16 = create_from_utf16_half(locale, from_utf16_storage.bytes, target, native_utf16, last_resort);
    if (from_utf16 == nullptr) {
        to_utf16->~CharsetConverterBase();
        to_utf16 = nullptr;
        return;
    }
    valid = (to_utf16->valid && from_utf16->valid) ? 1 : 0;
    if (valid) {
        prepare_shortcut();
    }
}

void PivotCharsetConverter::prepare_shortcut() {
    // The shortcut writes each code unit's UTF-8 form, which is what a half
    // out of native UTF-16 into the UTF-8 row writes for it.
    const uint16_t* map = to_utf16->single_byte_map();
    if (map != nullptr && from_utf16->target != nullptr && from_utf16->target->id == CHARSET_ID_UTF8) {
        sbcs_to_utf8.prepare(map);
    }
}

bool PivotCharsetConverter::halves_idle(const PivotBuffer& pivot) const {
    return pivot.fill == pivot.data && held_stop == CONV_OK && to_utf16->is_idle() && from_utf16->is_idle();
}

void PivotCharsetConverter::convert_whole_fills(const PivotBuffer& pivot, unsigned char** out,
                                                const unsigned char* out_end, const unsigned char** in,
                                                const unsigned char* in_end) const {
    // The single-byte half turns each input byte into one code unit.
    constexpr size_t fill_size = sizeof pivot.data / sizeof(uint16_t);
    unsigned char* o = *out;
    const unsigned char* i = *in;
    while (i < in_end && static_cast<size_t>(out_end - o) >= STAGED_MIN_DIRECT_OUTPUT) {
        const unsigned char* fill_end = i + std::min(fill_size, static_cast<size_t>(in_end - i));
        unsigned char* fill_out = o;
        const unsigned char* fill_in = i;
        sbcs_to_utf8.convert(&fill_out, out_end, &fill_in, fill_end);
        if (fill_in != fill_end) {
            break;  // the halves convert this fill again, from its start
        }
        o = fill_out;
        i = fill_in;
    }
    *out = o;
    *in = i;
}

PivotCharsetConverter::~PivotCharsetConverter() {
    if (to_utf16 != nullptr) {
        to_utf16->~CharsetConverterBase();
    }
    if (from_utf16 != nullptr) {
        from_utf16->~CharsetConverterBase();
    }
}

void PivotCharsetConverter::Reset() {
    CharsetConverterBase::Reset();
    held_stop = CONV_OK;
    if (to_utf16 != nullptr) {
        to_utf16->Reset();
    }
    if (from_utf16 != nullptr) {
        from_utf16->Reset();
    }
}

ZOR_CONV_RET PivotCharsetConverter::ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end,
                                                    const void** in, const void* in_end, unsigned flush) {
    if (to_utf16 == nullptr || from_utf16 == nullptr) {
        return *in < in_end ? CONV_FATAL : CONV_OK;
    }
    to_utf16->options = options;
    from_utf16->options = options;
    auto* o = static_cast<unsigned char*>(*out);
    const auto* i = static_cast<const unsigned char*>(*in);
    const auto* pivot_end = pivot.data + sizeof pivot.data;
    auto finish = [&](ZOR_CONV_RET result) {
        status = to_utf16->status | from_utf16->status;
        *out = o;
        *in = i;
        return result;
    };

    for (;;) {
        const unsigned char* input_before = i;
        unsigned char* output_before = o;
        unsigned char* fill_before = pivot.fill;

        // Whenever the halves have drained (at the start of a call, or after
        // they took a fill that did not fit a window), the shortcut takes the
        // whole fills that follow.
        if (sbcs_to_utf8.usable() && halves_idle(pivot)) {
            convert_whole_fills(pivot, &o, static_cast<const unsigned char*>(out_end), &i,
                                static_cast<const unsigned char*>(in_end));
        }

        // First half: input into the pivot text. After a stop it takes nothing
        // more; the text converted before the stop is still delivered.
        bool first_drained = false;
        if (held_stop == CONV_OK) {
            void* fill = pivot.fill;
            const void* input = i;
            ZOR_CONV_RET first = to_utf16->ContinueConvert(pivot, &fill, pivot_end, &input, in_end, flush);
            pivot.fill = static_cast<unsigned char*>(fill);
            i = static_cast<const unsigned char*>(input);
            if (first > CONV_BUFFER_OVERRUN) {
                held_stop = first;
            } else {
                first_drained = first == CONV_OK && i == in_end;
            }
        }

        // Second half: the pivot text into the output, flushed only once the
        // first half has drained.
        const void* staged = pivot.data;
        void* output = o;
        ZOR_CONV_RET second =
            from_utf16->ContinueConvert(pivot, &output, out_end, &staged, pivot.fill, flush && first_drained);
        o = static_cast<unsigned char*>(output);
        size_t consumed = static_cast<size_t>(static_cast<const unsigned char*>(staged) - pivot.data);
        size_t left = static_cast<size_t>(pivot.fill - pivot.data) - consumed;
        std::memmove(pivot.data, pivot.data + consumed, left);
        pivot.fill = pivot.data + left;
        if (second > CONV_BUFFER_OVERRUN) {
            held_stop = CONV_OK;
            return finish(second);
        }

        bool delivered = pivot.fill == pivot.data && second == CONV_OK;
        if (held_stop != CONV_OK && delivered) {
            ZOR_CONV_RET stop = held_stop;
            held_stop = CONV_OK;
            return finish(stop);
        }
        if (first_drained && delivered) {
            return finish(CONV_OK);
        }
        bool progress = i != input_before || o != output_before || pivot.fill != fill_before || consumed > 0;
        if (!progress) {
            // Output full with work left; or halves that refuse their input,
            // which must not pass for a finished conversion.
            return finish(o == out_end ? CONV_BUFFER_OVERRUN : CONV_FATAL);
        }
    }
}

unsigned PivotCharsetConverter::support_reporting() const {
    return (to_utf16 != nullptr && from_utf16 != nullptr && to_utf16->support_reporting() &&
            from_utf16->support_reporting())
               ? 1
               : 0;
}

void PivotCharsetConverter::close() {
    if (to_utf16 != nullptr) {
        to_utf16->close();
    }
    if (from_utf16 != nullptr) {
        from_utf16->close();
    }
    sbcs_to_utf8.forget();
    valid = 0;
}
