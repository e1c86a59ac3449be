/*
 * Builds UTF-8 to and from UTF-16LE converters on the locale without ICU, and lists the decoding
 * paths this processor can run so a test can force each one onto a converter through
 * make_utf8_to_utf16_decoding_with. The list always starts with the one-by-one entry and adds the
 * block decoders only when they are available.
 */
#include "utf8_converters.h"

#include "convert/csconv_utf8.h"
#include "platform/simd_block.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

std::unique_ptr<CharsetConverterBase> make_utf8_to_utf16() {
    return std::make_unique<UTF8ToUTF16CharsetConverter>(&locale_without_icu(), row("UTF-16LE"), row("UTF-8"));
}

std::unique_ptr<CharsetConverterBase> make_utf16_to_utf8() {
    return std::make_unique<UTF16ToUTF8CharsetConverter>(&locale_without_icu(), row("UTF-8"), row("UTF-16LE"));
}

std::vector<a_utf8_decoding> runnable_utf8_decodings() {
    std::vector<a_utf8_decoding> decodings = {{"one by one", nullptr, 0, 0}};
    if (block_coding_available()) {
        decodings.push_back({"16-byte blocks", decode_utf8_blocks, BLOCK_INPUT_SIZE, BLOCK_OUTPUT_SIZE});
    }
    if (wide_block_coding_available()) {
        decodings.push_back({"32-byte blocks", decode_utf8_wide_blocks, WIDE_BLOCK_INPUT_SIZE, WIDE_BLOCK_OUTPUT_SIZE});
    }
    return decodings;
}

std::vector<a_utf8_decoding> runnable_utf8_block_decoders() {
    std::vector<a_utf8_decoding> decoders = runnable_utf8_decodings();
    // Removes the first entry, which is always the one-by-one path with a null decoder.
    decoders.erase(decoders.begin());
    return decoders;
}

std::unique_ptr<CharsetConverterBase> make_utf8_to_utf16_decoding_with(a_utf8_block_decoder decoder) {
    auto converter =
        std::make_unique<UTF8ToUTF16CharsetConverter>(&locale_without_icu(), row("UTF-16LE"), row("UTF-8"));
    converter->block_decoder = decoder;
    return converter;
}
