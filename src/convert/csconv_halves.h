// The converters into and out of native UTF-16 that can serve a pair, built in
// a caller's storage: the two halves of a pivot conversion, and the choice the
// converter holder makes for a pair with native UTF-16 on one side.
#pragma once

#include <algorithm>
#include <cstddef>

#include "convert/csconv_cesu8.h"
#include "convert/csconv_icu.h"
#include "convert/csconv_lastresort.h"
#include "convert/csconv_sbcs.h"
#include "convert/csconv_swap.h"
#include "convert/csconv_utf8.h"

// Room for the largest converter into native UTF-16.
inline constexpr size_t TO_UTF16_CONVERTER_SIZE =
    std::max({sizeof(SBCSToUTF16MapCharsetConverter), sizeof(UTF8ToUTF16CharsetConverter),
              sizeof(CESU8ToUTF16CharsetConverter), sizeof(UTF16SwapEndianCharsetConverter),
              sizeof(ToUTF16ICUCharsetConverter), sizeof(ToUTF16LastResortCharsetConverter)});

// Room for the largest converter out of native UTF-16.
inline constexpr size_t FROM_UTF16_CONVERTER_SIZE = std::max(
    {sizeof(UTF16ToUTF8CharsetConverter), sizeof(UTF16ToCESU8CharsetConverter), sizeof(UTF16SwapEndianCharsetConverter),
     sizeof(FromUTF16ICUCharsetConverter), sizeof(FromUTF16LastResortCharsetConverter)});

// Storage in which one converter is constructed in place.
template <size_t Size>
struct alignas(std::max_align_t) a_converter_storage {
    unsigned char bytes[Size];
};

// Builds in `storage` (at least TO_UTF16_CONVERTER_SIZE bytes, suitably
// aligned) the first valid converter for (target, source) of: the single-byte
// map, UTF-8, CESU-8, the byte-order swapper, ICU. A candidate that is not
// valid is destroyed before the next is tried. When none is valid and
// last_resort is set, the last-resort converter (not valid) is built. Returns
// the converter built, or NULL with the storage left empty.
CharsetConverterBase* create_to_utf16_half(UTLocale* locale, void* storage, const CharsetInfo* target,
                                           const CharsetInfo* source, unsigned last_resort);

// The twin out of native UTF-16 (storage of FROM_UTF16_CONVERTER_SIZE): UTF-8,
// CESU-8, the byte-order swapper, ICU, then the last-resort converter.
CharsetConverterBase* create_from_utf16_half(UTLocale* locale, void* storage, const CharsetInfo* target,
                                             const CharsetInfo* source, unsigned last_resort);
