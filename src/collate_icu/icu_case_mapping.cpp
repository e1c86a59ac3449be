// ICUCollation: case mapping. The text is converted from the collation's
// charset to UTF-16, mapped by the ICU build (root locale) and converted
// back; text that is not valid in the charset is substituted by the
// converters, never read out of bounds.
#include <algorithm>

#include "collate_icu/icu_collation.h"
#include "collate_icu/stream_read_full.h"
#include "convert/csconv_holder.h"
#include "convert/csconvstream.h"
#include "runtime_locale/uticu.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* ROOT_LOCALE = "";

// The ICU build's read callback: up to n bytes of UTF-16 from the converting
// input stream; 0 ends the text.
unsigned stream_input_function(unsigned char* buf, unsigned n, void* stream) {
    return stream_read_full(*static_cast<UTIStream*>(stream), buf, n);
}

// The ICU build's write callback: hands n bytes of UTF-16 to the converting
// output stream; returns what it took.
unsigned stream_output_function(const unsigned char* buf, unsigned n, void* stream) {
    return stream_write(*static_cast<UTOStream*>(stream), buf, n);
}

}  // namespace

unsigned ICUCollation::map_stream_case(UTOStream& out, UTIStream& in, unsigned upper, bool* fitted) const {
    UTLocale* owner = runtime_locale();
    CharsetConverter reader(owner, owner->utf16le_charset, charset);
    CharsetConverter writer(owner, charset, owner->utf16le_charset);
    CSConvIStream utf16_in(reader, in);
    CSConvOStream utf16_out(writer, out);
    UErrorCode status = U_ZERO_ERROR;
    const UTICU::ZOR_strToCase_fn map_case = upper != 0 ? icu->ZOR_strToUpper : icu->ZOR_strToLower;
    map_case(stream_output_function, &utf16_out, stream_input_function, &utf16_in, ROOT_LOCALE, &status);
    utf16_out.flush(1);
    if (fitted != nullptr) {
        // Output that out refused, or that could not be converted into the
        // room it had left, means the result was cut.
        *fitted = status != U_BUFFER_OVERFLOW_ERROR && utf16_out.worst == CONV_OK && out.eof == 0;
    }
    return utf16_out.produced;
}

unsigned ICUCollation::convert_stream_case(UTOStream& out, UTIStream& in, unsigned upper) const {
    return map_stream_case(out, in, upper, nullptr);
}

unsigned ICUCollation::str_tolower(UTOStream& out, UTIStream& in) const { return convert_stream_case(out, in, 0); }

unsigned ICUCollation::str_toupper(UTOStream& out, UTIStream& in) const { return convert_stream_case(out, in, 1); }

unsigned ICUCollation::map_buffer_case(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                       unsigned src_len, unsigned upper) const {
    UTBufIStream in(src, src_len);
    UTBufOStream out(dst, dst_size);
    bool fitted = true;
    const unsigned n = map_stream_case(out, in, upper, &fitted);
    if (!fitted) {
        // A cut result is reported as not fitting (dst_size, no terminator);
        // the room it could not use is cleared rather than left stale.
        std::fill(dst + std::min(n, dst_size), dst + dst_size, 0);
        return dst_size;
    }
    if (n < dst_size) {
        dst[n] = 0;
    }
    return n;
}

unsigned ICUCollation::str_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                   unsigned src_len) const {
    return map_buffer_case(dst, dst_size, src, src_len, 0);
}

unsigned ICUCollation::str_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                   unsigned src_len) const {
    return map_buffer_case(dst, dst_size, src, src_len, 1);
}

unsigned ICUCollation::char_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                    unsigned src_len) const {
    if (src_len == 0 || character_length(src[0]) > src_len) {
        return 0;
    }
    return str_tolower(dst, dst_size, src, character_length(src[0]));
}

unsigned ICUCollation::char_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                    unsigned src_len) const {
    if (src_len == 0 || character_length(src[0]) > src_len) {
        return 0;
    }
    return str_toupper(dst, dst_size, src, character_length(src[0]));
}
