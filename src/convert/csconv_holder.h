// CharsetConverter: what the rest of the system holds when it converts text.
// Made for a (target, source) pair of character-set rows, it chooses one
// converter for the pair and constructs it inside its own storage, then offers
// one-shot conversions of a buffer and conversions from one stream to another.
#pragma once

#include <algorithm>
#include <cstddef>

#include "convert/csconv_bytemap.h"
#include "convert/csconv_halves.h"
#include "convert/csconv_identity.h"
#include "convert/csconv_pivot.h"

class UTIStream;
class UTOStream;

// Room for the largest converter the holder may build.
inline constexpr size_t HELD_CONVERTER_SIZE =
    std::max({sizeof(IdentityCharsetConverter), sizeof(BytemapCharsetConverter), sizeof(PivotCharsetConverter),
              TO_UTF16_CONVERTER_SIZE, FROM_UTF16_CONVERTER_SIZE});

class CharsetConverter {
public:
    // Stores the locale and builds the converter for (target, source) as
    // SetEncodings does. Test valid() afterwards: a pair nothing can convert
    // still gets a converter (the last-resort one), but it is not valid.
    CharsetConverter(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // Destroys the held converter (closing what it still holds).
    ~CharsetConverter();

    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // (Re)builds the held converter for (target, source). A valid converter
    // already made for this pair is kept with its pending state; any other is
    // closed and destroyed first, and so is every candidate found not valid
    // before the next is built. A null row installs an identity converter over
    // the locale's "US-ASCII" row, not valid. Returns 1 when the held
    // converter is valid, else 0.
    unsigned SetEncodings(const CharsetInfo* target, const CharsetInfo* source);

    // Builds in `storage` (TO_UTF16_CONVERTER_SIZE bytes, suitably aligned) the
    // first valid converter into native UTF-16 of: the single-byte map, UTF-8,
    // CESU-8, the byte-order swapper, ICU. Rejected candidates are destroyed.
    // With last_resort and none valid, the last-resort converter (not valid)
    // is built. Returns 1 when a converter was kept, else 0 (storage empty).
    static unsigned create_to_utf16_converter(UTLocale* locale, void* storage, const CharsetInfo* target,
                                              const CharsetInfo* source, unsigned last_resort);

    // The twin out of native UTF-16 (FROM_UTF16_CONVERTER_SIZE bytes): UTF-8,
    // CESU-8, the byte-order swapper, ICU, then the last-resort converter.
    static unsigned create_from_utf16_converter(UTLocale* locale, void* storage, const CharsetInfo* target,
                                                const CharsetInfo* source, unsigned last_resort);

    // Converts all of [in, in + in_len) into (out, out_size) in one flushing
    // call after a Reset. *written = bytes produced. Returns CONV_OK,
    // CONV_BUFFER_OVERRUN when the output was too small (*written = what
    // fitted), or a stop code.
    ZOR_CONV_RET Convert(unsigned char* out, unsigned out_size, unsigned* written, const unsigned char* in,
                         unsigned in_len);

    // Converts up to `count` bytes of `in` (0xFFFFFFFF: all of it) into `out`
    // through a converting stream, after a Reset, and flushes. *produced =
    // bytes converted. Returns the worst result met (CONV_OK or a stop code).
    ZOR_CONV_RET Convert(UTOStream& out, unsigned* produced, UTIStream& in, unsigned count);

    // As the one-shot Convert, then NUL-terminates with w zero bytes, w being
    // the target's minimum bytes per character (1 without a target row). The
    // conversion gets the room below out_size - w, rounded down to whole
    // units of w, so the terminator is always aligned. out_size below w:
    // returns CONV_BUFFER_OVERRUN, writes nothing and sets *written 0.
    ZOR_CONV_RET ConvertNullTerm(unsigned char* out, unsigned out_size, unsigned* written, const unsigned char* in,
                                 unsigned in_len);

    // The same for a NUL-terminated input.
    ZOR_CONV_RET ConvertNullTerm(unsigned char* out, unsigned out_size, unsigned* written, const char* in);

    // Closes the held converter (it stays in place, not valid where its class says so).
    void close();

    // 1 when the held converter is valid, else 0.
    unsigned valid() const { return converter != nullptr && converter->valid ? 1 : 0; }

    // The held converter, or NULL only while storage is being rebuilt.
    CharsetConverterBase* get() const { return converter; }

    UTLocale* locale;

private:
    // Destroys the held converter, leaving the storage empty.
    void destroy_held();

    // Builds Converter in the storage; keeps it when valid, else destroys it.
    template <class Converter, class... Extra>
    unsigned install_if_valid(const CharsetInfo* target, const CharsetInfo* source, Extra... extra);

    // Builds Converter in the storage and keeps it, valid or not.
    template <class Converter, class... Extra>
    void install(const CharsetInfo* target, const CharsetInfo* source, Extra... extra);

    CharsetConverterBase* converter;
    alignas(std::max_align_t) unsigned char storage[HELD_CONVERTER_SIZE];
};
