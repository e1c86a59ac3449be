// UTF-8 into and out of native UTF-16 on inputs long enough for the converters'
// block-at-a-time loops: the same bytes, results and stop points as character
// by character, however the input is cut and however little output is offered.
//
// Only a call with room for a whole block's output (32 or 64 bytes) converts
// blocks: the one-call conversions of the long text below run the block loops,
// decoding with each block decoder this processor runs and without one, and
// are checked against literal bytes. The chunking runs offer at most 9 bytes a
// call, so they go character by character and need only a short text holding
// every kind of character and fault; that text still spans several blocks, so
// its own one-call reference crosses block boundaries. Every split, output
// size and layout of the long text would cost minutes under the sanitizers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_utf8.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"
#include "utf8_converters.h"

namespace {

using bytes = std::vector<unsigned char>;

// One character in both forms; bytes from iconv -f UTF-16LE -t UTF-8.
struct a_piece {
    bytes utf16;
    bytes utf8;
};

const a_piece ASCII_A = {{0x61, 0x00}, {0x61}};
const a_piece E_ACUTE = {{0xE9, 0x00}, {0xC3, 0xA9}};
const a_piece U07FF = {{0xFF, 0x07}, {0xDF, 0xBF}};
const a_piece U0800 = {{0x00, 0x08}, {0xE0, 0xA0, 0x80}};
const a_piece EURO = {{0xAC, 0x20}, {0xE2, 0x82, 0xAC}};
const a_piece UD7FF = {{0xFF, 0xD7}, {0xED, 0x9F, 0xBF}};
const a_piece UE000 = {{0x00, 0xE0}, {0xEE, 0x80, 0x80}};
const a_piece GRINNING = {{0x3D, 0xD8, 0x00, 0xDE}, {0xF0, 0x9F, 0x98, 0x80}};
const a_piece U10FFFF = {{0xFF, 0xDB, 0xFF, 0xDF}, {0xF4, 0x8F, 0xBF, 0xBF}};

// Runs of ASCII at odd offsets and every length of character, with a pair
// that starts on the last unit of an 8-unit block.
std::vector<a_piece> long_text() {
    std::vector<a_piece> text(3, ASCII_A);
    for (const a_piece& p : {E_ACUTE, U07FF, U0800, EURO, UD7FF, UE000, GRINNING, U10FFFF}) {
        text.insert(text.end(), 17, ASCII_A);
        text.push_back(p);
    }
    text.insert(text.end(), 4, ASCII_A);
    text.push_back(GRINNING);
    for (int k = 0; k < 2; ++k) {
        text.insert(text.end(), {EURO, E_ACUTE, GRINNING});
    }
    text.insert(text.end(), 20, ASCII_A);
    return text;
}

// Every length of character, each after one ASCII byte, and pairs next to
// other characters: 57 bytes of UTF-8, 36 code units.
std::vector<a_piece> short_text() {
    std::vector<a_piece> text(3, ASCII_A);
    for (const a_piece& p : {E_ACUTE, U07FF, U0800, EURO, UD7FF, UE000, GRINNING, U10FFFF}) {
        text.push_back(ASCII_A);
        text.push_back(p);
    }
    text.insert(text.end(), 4, ASCII_A);
    text.insert(text.end(), {GRINNING, EURO, E_ACUTE, GRINNING});
    text.insert(text.end(), 5, ASCII_A);
    return text;
}

bytes utf16_of(const std::vector<a_piece>& text) {
    bytes out;
    for (const a_piece& p : text) {
        out.insert(out.end(), p.utf16.begin(), p.utf16.end());
    }
    return out;
}

bytes utf8_of(const std::vector<a_piece>& text) {
    bytes out;
    for (const a_piece& p : text) {
        out.insert(out.end(), p.utf8.begin(), p.utf8.end());
    }
    return out;
}

}  // namespace

TEST(Utf8LongInput, BothDirectionsGiveTheCharactersBytesWhateverTheChunking) {
    const std::vector<a_piece> text = long_text();
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        a_conversion_outcome decoded = convert_in_one_call({decoding.name, make, utf8_of(text)});
        EXPECT_EQ(decoded.output, utf16_of(text)) << decoding.name;
        EXPECT_EQ(decoded.status, 0u) << decoding.name;
    }
    a_conversion_outcome encoded = convert_in_one_call({"out of UTF-16", make_utf16_to_utf8, utf16_of(text)});
    EXPECT_EQ(encoded.output, utf8_of(text));
    EXPECT_EQ(encoded.status, 0u);

    const std::vector<a_piece> chunked = short_text();
    expect_chunking_invariant({"into UTF-16", make_utf8_to_utf16, utf8_of(chunked)});
    expect_chunking_invariant({"out of UTF-16", make_utf16_to_utf8, utf16_of(chunked)});
}

TEST(Utf8LongInput, LoneSurrogatesAmidLongTextAreReplacedOrStopTheConversion) {
    const std::vector<a_piece> text = long_text();
    const bytes lone_low = {0x00, 0xDC};
    const bytes high_then_ascii = {0x3D, 0xD8, 0x41, 0x00};
    const bytes replacement = {0xEF, 0xBF, 0xBD};
    const bytes input = joined(joined(joined(utf16_of(text), lone_low), utf16_of(text)), high_then_ascii);

    a_conversion_outcome replaced = convert_in_one_call({"", make_utf16_to_utf8, input});
    const bytes replaced_bytes =
        joined(joined(joined(joined(utf8_of(text), replacement), utf8_of(text)), replacement), {0x41});
    EXPECT_EQ(replaced.output, replaced_bytes);
    EXPECT_EQ(replaced.status, CONV_FLAG_ILLEGAL);
    EXPECT_EQ(replaced.result, CONV_OK);

    auto converter = make_utf16_to_utf8();
    converter->options = CONV_FLAG_ILLEGAL;
    PivotBuffer pivot;
    a_single_call stopped = convert_call(*converter, pivot, input, 4096, 1);
    EXPECT_EQ(stopped.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(stopped.output, utf8_of(text));
    EXPECT_EQ(stopped.consumed, utf16_of(text).size());

    const std::vector<a_piece> chunked = short_text();
    const bytes short_input = joined(joined(joined(utf16_of(chunked), lone_low), utf16_of(chunked)), high_then_ascii);
    expect_chunking_invariant({"lone surrogates, replaced", make_utf16_to_utf8, short_input});
    expect_chunking_invariant({"lone surrogates, stopping", make_utf16_to_utf8, short_input, CONV_FLAG_ILLEGAL});
}

TEST(Utf8LongInput, MalformedAndCutSequencesAmidLongTextDecodeAsOneByOne) {
    const std::vector<a_piece> text = long_text();
    // C0 starts no sequence here and decodes to U+0000; the trail byte after
    // it, F5 and a stray trail byte stand for themselves. The input ends
    // inside a 4-byte sequence.
    const bytes malformed = {0xC0, 0x80, 0xF5, 0x80};
    const bytes cut = {0xF0, 0x9F, 0x98};
    const bytes input = joined(joined(joined(utf8_of(text), malformed), utf8_of(text)), cut);

    const bytes malformed_units = {0x00, 0x00, 0x80, 0x00, 0xF5, 0x00, 0x80, 0x00};
    const bytes decoded_prefix = joined(joined(utf16_of(text), malformed_units), utf16_of(text));
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        // The cut character becomes one U+FFFD when the input is flushed.
        a_conversion_outcome decoded = convert_in_one_call({decoding.name, make, input});
        EXPECT_EQ(decoded.output, joined(decoded_prefix, {0xFD, 0xFF})) << decoding.name;
        EXPECT_EQ(decoded.result, CONV_OK) << decoding.name;
        EXPECT_EQ(decoded.status, CONV_FLAG_TRUNCATED) << decoding.name;

        // Under the option the conversion stops at the cut character instead.
        a_conversion_outcome stopped = convert_in_one_call({decoding.name, make, input, CONV_FLAG_TRUNCATED});
        EXPECT_EQ(stopped.output, decoded_prefix) << decoding.name;
        EXPECT_EQ(stopped.result, CONV_TRUNCATED_CHAR) << decoding.name;
        EXPECT_EQ(stopped.status, CONV_FLAG_TRUNCATED) << decoding.name;
    }

    const std::vector<a_piece> chunked = short_text();
    const bytes short_input = joined(joined(joined(utf8_of(chunked), malformed), utf8_of(chunked)), cut);
    expect_chunking_invariant({"malformed and cut", make_utf8_to_utf16, short_input});
    expect_chunking_invariant({"malformed and cut, stopping", make_utf8_to_utf16, short_input, CONV_FLAG_TRUNCATED});
}
