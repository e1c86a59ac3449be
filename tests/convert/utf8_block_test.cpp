// UTF-8 into UTF-16 a block at a time: the same units as the character
// decoder, stopping only at character boundaries and at the bytes it leaves
// to the character decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_utf8.h"
#include "convert/utf16_units.h"
#include "convert/utf8.h"
#include "convert/utf8_block.h"
#include "locale/packed_collation_order.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"

namespace {

using bytes = std::vector<unsigned char>;

const CharsetInfo* utf8_row() { return row("UTF-8"); }

bool blocks_apply() { return utf8_block_decoder(utf8_row()->packed_order->class_bits) != nullptr; }

// What the block decoder did with an input: the units written and the bytes consumed.
struct a_block_run {
    bytes units;
    size_t consumed;
};

a_block_run run_blocks(const bytes& input) {
    bytes window(2 * input.size() + BLOCK_OUTPUT_SIZE);
    unsigned char* out = window.data();
    const unsigned char* in = input.data();
    decode_utf8_blocks(&out, window.data() + window.size(), &in, input.data() + input.size());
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

void expect_same_as_one_by_one(const bytes& input, const char* what) {
    const a_block_run run = run_blocks(input);
    const a_reference reference = decode_one_by_one(input, run.consumed);
    EXPECT_TRUE(reference.on_boundary) << what << ": stopped inside a character at " << run.consumed;
    EXPECT_EQ(run.units, reference.units) << what;
}

bytes with_prefix(const bytes& front, size_t total, unsigned char filler = 'a') {
    bytes out = front;
    out.resize(total, filler);
    return out;
}

}  // namespace

TEST(Utf8BlockDecoding, StopsBeforeTheFirstByteTheCharacterDecoderMustTake) {
    if (!blocks_apply()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
    struct a_case {
        const char* what;
        bytes input;
        size_t consumed;
    };
    const a_case cases[] = {
        // ASCII blocks go whole; other blocks leave the characters that
        // start in their last two bytes.
        {"ASCII only", with_prefix({}, 16), 16},
        {"ASCII and a 2-byte character", with_prefix({0xC3, 0xA9}, 16), 14},
        {"3-byte character ending the block",
         with_prefix({0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0xE6, 0x97, 0xA5},
                     16),
         16},
        {"2-byte character at 14",
         with_prefix({'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0xC3, 0xA9}, 16), 14},
        {"stray trail byte", with_prefix({'a', 'b', 0xC3, 0xA9, 'c', 0xA9}, 16), 5},
        {"lead byte without its trail bytes", with_prefix({'a', 'b', 'c', 0xE6, 'x', 'y'}, 16), 3},
        {"lead byte with one of two trail bytes", with_prefix({'a', 0xE6, 0x97, 'y'}, 16), 1},
        {"0xC0 starts no sequence here", with_prefix({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xC0, 0x80}, 16), 7},
        {"4-byte character", with_prefix({0xCE, 0xB1, 0xF0, 0x9F, 0x98, 0x80}, 16), 2},
        {"0xF5 and above stand for themselves", with_prefix({'a', 0xF5}, 16), 1},
        {"broken at the start", with_prefix({0x80, 'a'}, 16), 0},
    };
    for (const a_case& c : cases) {
        const a_block_run run = run_blocks(c.input);
        EXPECT_EQ(run.consumed, c.consumed) << c.what;
        expect_same_as_one_by_one(c.input, c.what);
    }
}

TEST(Utf8BlockDecoding, AgreesWithTheCharacterDecoderOnMixedAndMalformedText) {
    if (!blocks_apply()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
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
        {0x80},
        {0xBF},
        {0xC0},
        {0xC1, 0x81},
        {0xC2},
        {0xE6, 0x97},
        {0xF4, 0x90, 0x80, 0x80},
        {0xF5},
        {0xFF},
    };
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        bytes input;
        // Mostly well-formed text, with a broken piece now and then.
        const unsigned well_formed = 10;
        while (input.size() < 64) {
            const bool broken = random() % 8 == 0;
            const size_t pick =
                broken ? well_formed + random() % (pieces.size() - well_formed) : random() % well_formed;
            input.insert(input.end(), pieces[pick].begin(), pieces[pick].end());
        }
        expect_same_as_one_by_one(input, "random text");
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "first failing round " << round;
            return;
        }
    }
}

TEST(Utf8BlockDecoding, DecodesWellFormedTextToTheLastBlock) {
    if (!blocks_apply()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
    // "aé日" repeated: 1-, 2- and 3-byte characters, no 4-byte ones.
    bytes input;
    for (int k = 0; k < 20; ++k) {
        input.insert(input.end(), {'a', 0xC3, 0xA9, 0xE6, 0x97, 0xA5});
    }
    const a_block_run run = run_blocks(input);
    EXPECT_GT(run.consumed, input.size() - BLOCK_INPUT_SIZE);
    expect_same_as_one_by_one(input, "well-formed text");
}

TEST(Utf8BlockDecoding, ConverterGivesIconvsUnits) {
    // "aé日" three times, then "xα😀y"; expected bytes: iconv -f UTF-8 -t UTF-16LE.
    const bytes text = {0x61, 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0x61, 0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0x61,
                        0xC3, 0xA9, 0xE6, 0x97, 0xA5, 0x78, 0xCE, 0xB1, 0xF0, 0x9F, 0x98, 0x80, 0x79};
    const bytes utf16 = {0x61, 0x00, 0xE9, 0x00, 0xE5, 0x65, 0x61, 0x00, 0xE9, 0x00, 0xE5, 0x65, 0x61, 0x00,
                         0xE9, 0x00, 0xE5, 0x65, 0x78, 0x00, 0xB1, 0x03, 0x3D, 0xD8, 0x00, 0xDE, 0x79, 0x00};
    auto make = [] {
        return std::make_unique<UTF8ToUTF16CharsetConverter>(&locale_without_icu(), row("UTF-16LE"), utf8_row());
    };
    EXPECT_EQ(convert_in_one_call({"", make, text}).output, utf16);
}

TEST(Utf8BlockDecoding, LeadByteCutOffByANonTrailByteTakesItsNextBytesUncheckedAnywhereInABlock) {
    // The character decoder takes a lead's next 1 or 2 bytes as its trail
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
    };
    auto make = [] {
        return std::make_unique<UTF8ToUTF16CharsetConverter>(&locale_without_icu(), row("UTF-16LE"), utf8_row());
    };
    for (const auto& c : cases) {
        for (size_t at = 0; at < 2 * BLOCK_INPUT_SIZE; ++at) {
            const bytes input = joined(joined(letters(at), c.sequence), letters(2 * BLOCK_INPUT_SIZE));
            const bytes expected = joined(joined(letters_utf16(at), c.units), letters_utf16(2 * BLOCK_INPUT_SIZE));
            EXPECT_EQ(convert_in_one_call({c.what, make, input}).output, expected) << c.what << " at " << at;
            if (blocks_apply()) {
                const a_block_run run = run_blocks(input);
                EXPECT_EQ(run.consumed, at) << c.what << " at " << at;
                EXPECT_EQ(run.units, letters_utf16(at)) << c.what << " at " << at;
            }
        }
    }
}
