// The UTF-8 converters under test, between the table's UTF-8 row and native
// UTF-16, built on the locale object without an ICU build.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "convert/csconv.h"
#include "platform/simd_utf8_block.h"

// A fresh UTF-8 to native UTF-16 converter.
std::unique_ptr<CharsetConverterBase> make_utf8_to_utf16();

// A fresh native UTF-16 to UTF-8 converter.
std::unique_ptr<CharsetConverterBase> make_utf16_to_utf8();

// A way the UTF-8 converter may decode: character by character (no block
// decoder), or a block decoder that takes `block_input` bytes a block.
struct a_utf8_decoding {
    const char* name;
    a_utf8_block_decoder decoder;
    size_t block_input;
    size_t block_output;
};

// Every way this processor can run: one by one always, 16-byte blocks with
// SSSE3, 32-byte blocks with AVX2. Tests run each, whatever the converter
// would choose by itself.
std::vector<a_utf8_decoding> runnable_utf8_decodings();

// The block decoders among them.
std::vector<a_utf8_decoding> runnable_utf8_block_decoders();

// A fresh UTF-8 to native UTF-16 converter that decodes with `decoder` (NULL:
// character by character) instead of the one it chose.
std::unique_ptr<CharsetConverterBase> make_utf8_to_utf16_decoding_with(a_utf8_block_decoder decoder);
