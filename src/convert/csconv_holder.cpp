/*
 * Chooses and owns one converter for a (target, source) pair inside the holder's own storage and
 * runs conversions through it. SetEncodings tries, in order, identity for identical rows, the byte
 * map for two single-byte rows, a UTF-16 half when one side is native UTF-16, and the pivot
 * converter, then falls back to a last-resort converter left not valid. Storage holds at most one
 * converter, so the old one is destroyed before any new placement. Every Convert variant resets
 * the held converter first, so each call starts a fresh text.
 */
#include "convert/csconv_holder.h"

#include <cstring>
#include <new>

#include "convert/csconv_locale_access.h"
#include "convert/csconvstream.h"
#include "runtime_locale/utlocale.h"

CharsetConverter::CharsetConverter(UTLocale* locale_object, const CharsetInfo* target, const CharsetInfo* source)
    : locale(locale_object), converter(nullptr) {
    // converter is already null here, so SetEncodings finds nothing to close or destroy.
    SetEncodings(target, source);
}

CharsetConverter::~CharsetConverter() { destroy_held(); }

void CharsetConverter::destroy_held() {
    if (converter != nullptr) {
        // An explicit destructor call, since the object was placed in storage; clearing the
        // pointer stops a second destruction from the destructor or a later rebuild.
        converter->~CharsetConverterBase();
        converter = nullptr;
    }
}

template <class Converter, class... Extra>
unsigned CharsetConverter::install_if_valid(const CharsetInfo* target, const CharsetInfo* source, Extra... extra) {
    // Each candidate reuses the same storage, so a rejected one must be destroyed before the next
    // is placed.
    auto* candidate = new (storage) Converter(locale, target, source, extra...);
    if (candidate->valid) {
        converter = candidate;
        return 1;
    }
    candidate->~Converter();
    return 0;
}

template <class Converter, class... Extra>
void CharsetConverter::install(const CharsetInfo* target, const CharsetInfo* source, Extra... extra) {
    converter = new (storage) Converter(locale, target, source, extra...);
}

unsigned CharsetConverter::SetEncodings(const CharsetInfo* target, const CharsetInfo* source) {
    // A converter that is still valid for the same row pointers is kept, so its pending state
    // survives; a valid one for another pair is closed before it is destroyed.
    if (converter != nullptr && converter->valid) {
        if (converter->target == target && converter->source == source) {
            return 1;
        }
        converter->close();
    }
    destroy_held();

    // With a missing row the holder still gets a usable object, an identity over US-ASCII, but
    // reports 0.
    if (target == nullptr || source == nullptr) {
        const CharsetInfo* ascii = locale != nullptr
                                       ? locale->us_ascii_charset
                                       : UTLocale::GetCharsetInfoFromLabel("US-ASCII", CS_LABEL_ALL_KINDS);
        install<IdentityCharsetConverter>(ascii, ascii);
        converter->valid = 0;
        return 0;
    }
    if (source == target) {
        install<IdentityCharsetConverter>(target, source);
        return 1;
    }
    // Both rows being single-byte only permits the byte map; when it is not valid, the later steps
    // are still tried.
    if (source->max_bytes_per_char == 1 && target->max_bytes_per_char == 1 &&
        install_if_valid<BytemapCharsetConverter>(target, source)) {
        return 1;
    }
    if (target->id == CHARSET_ID_UTF16_NATIVE) {
        // The half is built without last resort here, so failure leaves storage empty and lets the
        // pivot converter be tried.
        if (create_to_utf16_converter(locale, storage, target, source, 0)) {
            converter = std::launder(reinterpret_cast<CharsetConverterBase*>(storage));
            return 1;
        }
    } else if (source->id == CHARSET_ID_UTF16_NATIVE) {
        if (create_from_utf16_converter(locale, storage, target, source, 0)) {
            converter = std::launder(reinterpret_cast<CharsetConverterBase*>(storage));
            return 1;
        }
    }
    // The pivot gets 0 here; the fallback below builds it again with 1.
    if (install_if_valid<PivotCharsetConverter>(target, source, 0u)) {
        return 1;
    }

    // Nothing can do the pair: keep a converter that still passes ASCII and
    // substitutes the rest, marked not valid.
    if (target->id == CHARSET_ID_UTF16_NATIVE) {
        install<ToUTF16LastResortCharsetConverter>(target, source);
    } else if (source->id != CHARSET_ID_UTF16_NATIVE) {
        // When neither side is native UTF-16, the pivot itself serves as the last resort.
        install<PivotCharsetConverter>(target, source, 1u);
    } else {
        install<FromUTF16LastResortCharsetConverter>(target, source);
    }
    return 0;
}

unsigned CharsetConverter::create_to_utf16_converter(UTLocale* locale, void* storage, const CharsetInfo* target,
                                                     const CharsetInfo* source, unsigned last_resort) {
    return create_to_utf16_half(locale, storage, target, source, last_resort) != nullptr ? 1 : 0;
}

unsigned CharsetConverter::create_from_utf16_converter(UTLocale* locale, void* storage, const CharsetInfo* target,
                                                       const CharsetInfo* source, unsigned last_resort) {
    return create_from_utf16_half(locale, storage, target, source, last_resort) != nullptr ? 1 : 0;
}

ZOR_CONV_RET CharsetConverter::Convert(unsigned char* out, unsigned out_size, unsigned* written,
                                       const unsigned char* in, unsigned in_len) {
    // Reset drops state from earlier texts; the single call with flush 1 treats in_len as the end
    // of the text.
    converter->Reset();
    PivotBuffer pivot;
    void* o = out;
    const void* i = in;
    ZOR_CONV_RET result = converter->ContinueConvert(pivot, &o, out + out_size, &i, in + in_len, 1);
    *written = static_cast<unsigned>(static_cast<unsigned char*>(o) - out);
    return result;
}

ZOR_CONV_RET CharsetConverter::Convert(UTOStream& out, unsigned* produced, UTIStream& in, unsigned count) {
    CSConvOStream stream(*this, out);
    converter->Reset();
    // The input stream pushes its bytes through the converting stream; flush(1) then ends the text
    // so held partial characters are emitted.
    in.append_to(stream, count);
    stream.flush(1);
    *produced = stream.produced;
    return static_cast<ZOR_CONV_RET>(stream.worst);
}

ZOR_CONV_RET CharsetConverter::ConvertNullTerm(unsigned char* out, unsigned out_size, unsigned* written,
                                               const unsigned char* in, unsigned in_len) {
    const CharsetInfo* target = converter->target;
    unsigned unit = (target != nullptr && target->min_bytes_per_char > 0) ? target->min_bytes_per_char : 1;
    if (out_size < unit) {
        *written = 0;
        return CONV_BUFFER_OVERRUN;
    }
    // For example, unit 2 and out_size 7 give room (7 - 2) / 2 * 2 = 4, so the two-byte terminator
    // lands at most at bytes 4 and 5.
    unsigned room = (out_size - unit) / unit * unit;
    ZOR_CONV_RET result = Convert(out, room, written, in, in_len);
    std::memset(out + *written, 0, unit);
    return result;
}

ZOR_CONV_RET CharsetConverter::ConvertNullTerm(unsigned char* out, unsigned out_size, unsigned* written,
                                               const char* in) {
    // strlen excludes the input's terminator; the output gets its own from the other overload.
    return ConvertNullTerm(out, out_size, written, reinterpret_cast<const unsigned char*>(in),
                           static_cast<unsigned>(std::strlen(in)));
}

// The converter stays in storage after closing; only SetEncodings or the destructor destroy it.
void CharsetConverter::close() { converter->close(); }
