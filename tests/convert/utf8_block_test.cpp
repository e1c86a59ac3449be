// UTF-8 into UTF-16 a block at a time: the same units as the character
// decoder, stopping only at character boundaries and at the bytes it leaves
// to the character decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_utf8.h"
#include "convert/utf16_units.h"
#include "convert/utf8.h"
#include "convert/utf8_block.h"
#include "locale/packed_collation_order.h"
#include "platform/simd_block.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"
#include "utf8_converters.h"

namespace {

using bytes = std::vector<unsigned char>;

const CharsetInfo* utf8_row() { return row("UTF-8"); }

// What a block decoder did with an input: the units written and the bytes consumed.
struct a_block_run {
    bytes units;
    size_t consumed;
};

a_block_run run_blocks(const a_utf8_decoding& kernel, const bytes& input) {
    bytes window(2 * input.size() + kernel.block_output);
    unsigned char* out = window.data();
    const unsigned char* in = input.data();
    kernel.decoder(&out, window.data() + window.size(), &in, input.data() + input.size());
    return {bytes(window.data(), out), static_cast<size_t>(in - input.data())};
}

// The character decoder's units for the characters that start in the first
// `count` bytes of input, and whether `count` falls on a character boundary.
struct a_reference {
    bytes units;
    bool on_boundary;
};

a_reference decode_one_by_one(const bytes& input, size_t count) {
    a_reference reference{{}, false};
    size_t at = 0;
    while (at < count) {
        unsigned long cp = 0;
        at += utf8_decode(utf8_row(), input.data() + at, static_cast<unsigned>(input.size() - at), &cp);
        unsigned char unit[2];
        if (cp > 0xFFFF) {
            store_utf16_unit(unit, 0xD800 + ((cp - 0x10000) >> 10));
            reference.units.insert(reference.units.end(), unit, unit + 2);
            cp = 0xDC00 + (cp & 0x3FF);
        }
        store_utf16_unit(unit, static_cast<uint32_t>(cp));
        reference.units.insert(reference.units.end(), unit, unit + 2);
    }
    reference.on_boundary = at == count;
    return reference;
}

void expect_same_as_one_by_one(const a_utf8_decoding& kernel, const bytes& input, const char* what) {
    const a_block_run run = run_blocks(kernel, input);
    const a_reference reference = decode_one_by_one(input, run.consumed);
    EXPECT_TRUE(reference.on_boundary) << kernel.name << ", " << what << ": stopped inside a character at "
                                       << run.consumed;
    EXPECT_EQ(run.units, reference.units) << kernel.name << ", " << what;
}

bytes with_prefix(const bytes& front, size_t total, unsigned char filler = 'a') {
    bytes out = front;
    out.resize(total, filler);
    return out;
}

}  // namespace

TEST(Utf8BlockDecoding, DispatchTakesTheWidestDecoderThisProcessorRuns) {
    const a_utf8_block_decoder chosen = utf8_block_decoder(utf8_row()->packed_order->class_bits);
    const std::vector<a_utf8_decoding> kernels = runnable_utf8_block_decoders();
    EXPECT_EQ(chosen, kernels.empty() ? nullptr : kernels.back().decoder);
    // A table without the usual lengths decodes one by one.
    unsigned char unusual[256] = {};
    EXPECT_EQ(utf8_block_decoder(unusual), nullptr);
    EXPECT_EQ(utf8_block_decoder(nullptr), nullptr);
}

TEST(Utf8BlockDecoding, StopsBeforeTheFirstByteTheCharacterDecoderMustTake) {
    for (const a_utf8_decoding& kernel : runnable_utf8_block_decoders()) {
        const size_t block = kernel.block_input;
        struct a_case {
            const char* what;
            bytes input;
            size_t consumed;
        };
        const a_case cases[] = {
            // ASCII blocks go whole; other blocks leave the characters that
            // start in their last two bytes.
            {"ASCII only", with_prefix({}, block), block},
            {"ASCII and a 2-byte character", with_prefix({0xC3, 0xA9}, block), block - 2},
            {"3-byte character ending the block", joined(letters(block - 3), {0xE6, 0x97, 0xA5}), block},
            {"2-byte character in the last two bytes", joined(letters(block - 2), {0xC3, 0xA9}), block - 2},
            {"stray trail byte", with_prefix({'a', 'b', 0xC3, 0xA9, 'c', 0xA9}, block), 5},
            {"lead byte without its trail bytes", with_prefix({'a', 'b', 'c', 0xE6, 'x', 'y'}, block), 3},
            {"lead byte with one of two trail bytes", with_prefix({'a', 0xE6, 0x97, 'y'}, block), 1},
            {"0xC0 starts no sequence here", with_prefix({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xC0, 0x80}, block), 7},
            {"4-byte character inside a block", with_prefix({0xCE, 0xB1, 0xF0, 0x9F, 0x98, 0x80}, block), 2},
            {"4-byte character starting a block", with_prefix({0xF0, 0x9F, 0x98, 0x80}, 2 * block), 4 + block},
            {"4-byte sequence above U+10FFFF", with_prefix({0xF4, 0x90, 0x80, 0x80}, 2 * block), 0},
            {"overlong 4-byte sequence", with_prefix({0xF0, 0x8F, 0xBF, 0xBF}, 2 * block), 0},
            {"4-byte lead before a non-trail byte", with_prefix({0xF0, 0x9F, 0x41, 0x80}, 2 * block), 0},
            {"0xF5 and above stand for themselves", with_prefix({'a', 0xF5}, block), 1},
            {"broken at the start", with_prefix({0x80, 'a'}, block), 0},
        };
        for (const a_case& c : cases) {
            const a_block_run run = run_blocks(kernel, c.input);
            EXPECT_EQ(run.consumed, c.consumed) << kernel.name << ", " << c.what;
            expect_same_as_one_by_one(kernel, c.input, c.what);
        }
    }
}

TEST(Utf8BlockDecoding, AgreesWithTheCharacterDecoderOnMixedAndMalformedText) {
    // Pieces: characters of every length, and bytes the decoder takes one by one.
    const std::vector<bytes> pieces = {
        {'a'},
        {' '},
        {0x7F},
        {0xC3, 0xA9},
        {0xCE, 0xB1},
        {0xDF, 0xBF},
        {0xE6, 0x97, 0xA5},
        {0xEF, 0xBF, 0xBF},
        {0xE0, 0xA0, 0x80},
        {0xF0, 0x9F, 0x98, 0x80},
        {0xF4, 0x8F, 0xBF, 0xBF},
        {0x80},
        {0xBF},
        {0xC0},
        {0xC1, 0x81},
        {0xC2},
        {0xE6, 0x97},
        {0xF0, 0x8F, 0xBF, 0xBF},
        {0xF0, 0x9F, 0x98},
        {0xF4, 0x90, 0x80, 0x80},
        {0xF5},
        {0xFF},
    };
    for (const a_utf8_decoding& kernel : runnable_utf8_block_decoders()) {
        std::mt19937 random(20261216);
        for (int round = 0; round < 3000; ++round) {
            bytes input;
            // Mostly well-formed text, with a broken piece now and then.
            const unsigned well_formed = 11;
            while (input.size() < 4 * kernel.block_input) {
                const bool broken = random() % 8 == 0;
                const size_t pick =
                    broken ? well_formed + random() % (pieces.size() - well_formed) : random() % well_formed;
                input.insert(input.end(), pieces[pick].begin(), pieces[pick].end());
            }
            expect_same_as_one_by_one(kernel, input, "random text");
            if (testing::Test::HasFailure()) {
                ADD_FAILURE() << kernel.name << ": first failing round " << round;
                return;
            }
        }
    }
}

TEST(Utf8BlockDecoding, DecodesWellFormedTextToTheLastBlock) {
    // "aé日😀" repeated: characters of every length.
    bytes input;
    for (int k = 0; k < 20; ++k) {
        input.insert(input.end(), {'a', 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0xF0, 0x9F, 0x98, 0x80});
    }
    for (const a_utf8_decoding& kernel : runnable_utf8_block_decoders()) {
        const a_block_run run = run_blocks(kernel, input);
        EXPECT_GT(run.consumed, input.size() - kernel.block_input) << kernel.name;
        expect_same_as_one_by_one(kernel, input, "well-formed text");
    }
}

TEST(Utf8BlockDecoding, ConverterGivesIconvsUnitsWhicheverWayItDecodes) {
    // "aé日" three times, then "xα😀y"; expected bytes: iconv -f UTF-8 -t UTF-16LE.
    const bytes text = {0x61, 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0x61, 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0x61,
                        0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0x78, 0xCE, 0xB1, 0xF0, 0x9F, 0x98, 0x80, 0x79};
    const bytes utf16 = {0x61, 0x00, 0xE9, 0x00, 0xE5, 0x65, 0x61, 0x00, 0xE9, 0x00, 0xE5, 0x65, 0x61, 0x00,
                         0xE9, 0x00, 0xE5, 0x65, 0x78, 0x00, 0xB1, 0x03, 0x3D, 0xD8, 0x00, 0xDE, 0x79, 0x00};
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        EXPECT_EQ(convert_in_one_call({decoding.name, make, text}).output, utf16) << decoding.name;
        // Twice as long, so that a 32-byte block runs too.
        EXPECT_EQ(convert_in_one_call({decoding.name, make, joined(text, text)}).output, joined(utf16, utf16))
            << decoding.name;
    }
}

TEST(Utf8BlockDecoding, LeadByteCutOffByANonTrailByteTakesItsNextBytesUncheckedAnywhereInABlock) {
    // The character decoder takes a lead's next 1, 2 or 3 bytes as its trail
    // bytes whatever they are, using their low 6 bits; blocks must leave such
    // a lead to it. Each sequence sits at every position of the first two
    // blocks of ASCII text.
    const struct {
        const char* what;
        bytes sequence;
        bytes units;  // the sequence's native UTF-16
    } cases[] = {
        {"2-byte lead before ASCII", {0xC3, 0x41}, {0xC1, 0x00}},
        {"3-byte lead, one trail byte, then ASCII", {0xE2, 0x82, 0x41}, {0x81, 0x20}},
        {"3-byte lead before two ASCII bytes", {0xE2, 0x41, 0x42}, {0x42, 0x20}},
        {"2-byte lead before a whole 2-byte character", {0xC3, 0xC3, 0xA9}, {0xC3, 0x00, 0xA9, 0x00}},
        {"4-byte lead, two trail bytes, then ASCII", {0xF0, 0x9F, 0x98, 0x41}, {0x3D, 0xD8, 0x01, 0xDE}},
    };
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        const size_t span = 2 * std::max<size_t>(decoding.block_input, BLOCK_INPUT_SIZE);
        for (const auto& c : cases) {
            for (size_t at = 0; at < span; ++at) {
                const bytes input = joined(joined(letters(at), c.sequence), letters(span));
                const bytes expected = joined(joined(letters_utf16(at), c.units), letters_utf16(span));
                EXPECT_EQ(convert_in_one_call({c.what, make, input}).output, expected)
                    << decoding.name << ", " << c.what << " at " << at;
                if (decoding.decoder != nullptr) {
                    const a_block_run run = run_blocks(decoding, input);
                    EXPECT_EQ(run.consumed, at) << decoding.name << ", " << c.what << " at " << at;
                    EXPECT_EQ(run.units, letters_utf16(at)) << decoding.name << ", " << c.what << " at " << at;
                }
            }
        }
    }
}

TEST(Utf8BlockDecoding, EveryCharacterAtEveryBlockEdgeGivesIconvsUnits) {
    // Each character at every position of the first three 32-byte blocks of
    // ASCII text, followed by more ASCII; expected units: iconv -f UTF-8 -t
    // UTF-16LE.
    const struct {
        const char* what;
        bytes utf8;
        bytes units;
    } cases[] = {
        {"U+00E9", {0xC3, 0xA9}, {0xE9, 0x00}},
        {"U+07FF", {0xDF, 0xBF}, {0xFF, 0x07}},
        {"U+0800", {0xE0, 0xA0, 0x80}, {0x00, 0x08}},
        {"U+65E5", {0xE6, 0x97, 0xA5}, {0xE5, 0x65}},
        {"U+FFFF", {0xEF, 0xBF, 0xBF}, {0xFF, 0xFF}},
        {"U+10000", {0xF0, 0x90, 0x80, 0x80}, {0x00, 0xD8, 0x00, 0xDC}},
        {"U+1F600", {0xF0, 0x9F, 0x98, 0x80}, {0x3D, 0xD8, 0x00, 0xDE}},
        {"U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF}, {0xFF, 0xDB, 0xFF, 0xDF}},
    };
    const size_t positions = 3 * WIDE_BLOCK_INPUT_SIZE;
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        for (const auto& c : cases) {
            for (size_t at = 0; at < positions; ++at) {
                // Two of the character, apart and side by side.
                const bytes input =
                    joined(joined(joined(joined(letters(at), c.utf8), letters(7)), joined(c.utf8, c.utf8)),
                           letters(positions));
                const bytes expected = joined(
                    joined(joined(joined(letters_utf16(at), c.units), letters_utf16(7)), joined(c.units, c.units)),
                    letters_utf16(positions));
                const a_conversion_outcome outcome = convert_in_one_call({c.what, make, input});
                ASSERT_EQ(outcome.output, expected) << decoding.name << ", " << c.what << " at " << at;
                EXPECT_EQ(outcome.status, 0u) << decoding.name << ", " << c.what << " at " << at;
            }
        }
    }
}

TEST(Utf8BlockDecoding, SequenceCutByTheEndOfTheInputAtEveryPositionIsReplacedOrStops) {
    // A text of ASCII whose last character is cut, ending at every position
    // of the first three 32-byte blocks: flushed, the cut character becomes
    // one U+FFFD; under the truncation option the conversion stops before it.
    const bytes cuts[] = {{0xC3}, {0xE6}, {0xE6, 0x97}, {0xF0}, {0xF0, 0x9F}, {0xF0, 0x9F, 0x98}};
    const bytes replacement = {0xFD, 0xFF};
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        for (const bytes& cut : cuts) {
            for (size_t at = 0; at < 3 * WIDE_BLOCK_INPUT_SIZE; ++at) {
                const bytes input = joined(letters(at), cut);
                const std::string what =
                    std::string(decoding.name) + ", " + hex_bytes(cut) + " at " + std::to_string(at);
                const a_conversion_outcome replaced = convert_in_one_call({what, make, input});
                EXPECT_EQ(replaced.output, joined(letters_utf16(at), replacement)) << what;
                EXPECT_EQ(replaced.result, CONV_OK) << what;
                EXPECT_EQ(replaced.status, CONV_FLAG_TRUNCATED) << what;
                const a_conversion_outcome stopped = convert_in_one_call({what, make, input, CONV_FLAG_TRUNCATED});
                EXPECT_EQ(stopped.output, letters_utf16(at)) << what;
                EXPECT_EQ(stopped.result, CONV_TRUNCATED_CHAR) << what;
            }
        }
    }
}

TEST(Utf8BlockDecoding, InputCutAtEveryByteWithRoomForBlocksGivesTheSameUnits) {
    // A text of every length of character across several wide blocks, fed in
    // two pieces split at every byte, each call with room for many blocks:
    // the character cut by the split is kept and joined to the next piece.
    // Expected units: iconv -f UTF-8 -t UTF-16LE of "aé日😀" and ASCII.
    const bytes piece_utf8 = {'a', 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0xF0, 0x9F, 0x98, 0x80};
    const bytes piece_units = {'a', 0x00, 0xE9, 0x00, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE};
    bytes input;
    bytes expected;
    for (int k = 0; k < 6; ++k) {
        input = joined(joined(input, piece_utf8), letters(static_cast<size_t>(3 * k)));
        expected = joined(joined(expected, piece_units), letters_utf16(static_cast<size_t>(3 * k)));
    }
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        for (size_t split = 0; split <= input.size(); ++split) {
            for (bool odd : {false, true}) {
                a_chunking_plan plan;
                plan.split = split;
                plan.output_size = 4096;
                plan.odd_input = odd;
                const a_conversion_outcome outcome = convert_in_pieces({decoding.name, make, input}, plan);
                ASSERT_EQ(outcome.output, expected) << decoding.name << ", split at " << split << ", odd " << odd;
                EXPECT_EQ(outcome.status, 0u) << decoding.name << ", split at " << split;
            }
        }
    }
}

TEST(Utf8BlockDecoding, ValueAboveU10FFFFAtEveryBlockEdgeIsReplacedOrStops) {
    // F4 90 80 80 would be U+110000: U+FFFD and the illegal flag, or, under
    // that option, a stop after it with the text before it delivered.
    const bytes beyond = {0xF4, 0x90, 0x80, 0x80};
    const size_t positions = 3 * WIDE_BLOCK_INPUT_SIZE;
    for (const a_utf8_decoding& decoding : runnable_utf8_decodings()) {
        auto make = [&] { return make_utf8_to_utf16_decoding_with(decoding.decoder); };
        for (size_t at = 0; at < positions; ++at) {
            const std::string what = std::string(decoding.name) + " at " + std::to_string(at);
            const bytes input = joined(joined(letters(at), beyond), letters(positions));
            const a_conversion_outcome replaced = convert_in_one_call({what, make, input});
            EXPECT_EQ(replaced.output, joined(joined(letters_utf16(at), {0xFD, 0xFF}), letters_utf16(positions)))
                << what;
            EXPECT_EQ(replaced.status, CONV_FLAG_ILLEGAL) << what;
            const a_conversion_outcome stopped = convert_in_one_call({what, make, input, CONV_FLAG_ILLEGAL});
            EXPECT_EQ(stopped.output, letters_utf16(at)) << what;
            EXPECT_EQ(stopped.result, CONV_ILLEGAL_CHAR) << what;
        }
    }
}
