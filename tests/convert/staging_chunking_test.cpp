// The staging bases give the same bytes, result and status however the input
// is cut and however little output each call offers, with and without the
// options that make a converter stop.
#include <gtest/gtest.h>

#include "chunking_harness.h"
#include "test_converters.h"

namespace {

// Each factory returns the base pointer, so cases for different converter types fit one table of
// a_chunking_case.
std::unique_ptr<CharsetConverterBase> make_test_utf8_to_utf16() { return std::make_unique<TestUTF8ToUTF16Converter>(); }

std::unique_ptr<CharsetConverterBase> make_test_utf16_to_utf8() { return std::make_unique<TestUTF16ToUTF8Converter>(); }

std::unique_ptr<CharsetConverterBase> make_whole_groups() { return std::make_unique<WholeGroupFromUTF16Converter>(); }

}  // namespace

TEST(StagingChunking, IntoUTF16TheBytesDoNotDependOnHowTheInputIsCut) {
    // Each case gives a name, a factory and the input, with an optional fourth field of option
    // flags. The paired substituted and stopping cases share their bytes and differ only in that
    // flag, so both error paths are checked under every cut.
    const a_chunking_case cases[] = {
        {"mixed lengths",
         make_test_utf8_to_utf16,
         {0x41, 0xE2, 0x82, 0xAC, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x42, 0xF4, 0x8F, 0xBF, 0xBF}},
        {"stray and lone bytes", make_test_utf8_to_utf16, {0x80, 0xFF, 0xC0, 0xC1, 0xBF, 0xF5, 0x41}},
        {"illegal, substituted", make_test_utf8_to_utf16, {0x41, 0xF4, 0x90, 0x80, 0x80, 0xE2, 0x82, 0xAC}},
        {"illegal, stopping",
         make_test_utf8_to_utf16,
         {0x41, 0xF4, 0x90, 0x80, 0x80, 0xE2, 0x82, 0xAC},
         CONV_FLAG_ILLEGAL},
        {"cut at the end, substituted", make_test_utf8_to_utf16, {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98}},
        {"cut at the end, stopping",
         make_test_utf8_to_utf16,
         {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98},
         CONV_FLAG_TRUNCATED},
        {"empty", make_test_utf8_to_utf16, {}},
    };
    // expect_chunking_invariant compares each way of cutting and sizing the calls against the same
    // input converted at once.
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

// Inputs are little-endian code-unit pairs. Here the odd byte counts leave one lone final byte,
// and the cut-pair cases end on a high surrogate.
TEST(StagingChunking, OutOfUTF16TheBytesDoNotDependOnHowTheInputIsCut) {
    const a_chunking_case cases[] = {
        {"mixed lengths",
         make_test_utf16_to_utf8,
         {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0xFF, 0xDB, 0xFF, 0xDF, 0x42, 0x00}},
        {"lone surrogates, substituted", make_test_utf16_to_utf8, {0x00, 0xDC, 0x41, 0x00, 0x3D, 0xD8, 0x42, 0x00}},
        {"lone surrogates, stopping", make_test_utf16_to_utf8, {0x41, 0x00, 0x3D, 0xD8, 0x42, 0x00}, CONV_FLAG_ILLEGAL},
        {"unmappable, substituted", make_test_utf16_to_utf8, {0x41, 0x00, 0xFF, 0xFF, 0x42, 0x00}},
        {"unmappable, stopping", make_test_utf16_to_utf8, {0x41, 0x00, 0xFF, 0xFF, 0x42, 0x00}, CONV_FLAG_UNMAPPABLE},
        {"odd byte count, substituted", make_test_utf16_to_utf8, {0x41, 0x00, 0xAC, 0x20, 0x42}},
        {"odd byte count, stopping", make_test_utf16_to_utf8, {0x41, 0x00, 0xAC, 0x20, 0x42}, CONV_FLAG_TRUNCATED},
        {"cut pair, substituted", make_test_utf16_to_utf8, {0x41, 0x00, 0x3D, 0xD8}},
        {"cut pair, stopping", make_test_utf16_to_utf8, {0x41, 0x00, 0x3D, 0xD8}, CONV_FLAG_TRUNCATED},
        {"output held whole inside the converter", make_whole_groups, {0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
    };
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

TEST(StagingChunking, LongInputThroughTheLocalAreasMatchesOneCall) {
    // Longer than the 512-byte input staging area, so odd addresses and held
    // characters cross several passes.
    std::vector<unsigned char> utf8;
    std::vector<unsigned char> utf16;
    // 150 repeats of 8 bytes make 1200 bytes per input, more than twice the 512-byte staging area.
    for (int k = 0; k < 150; ++k) {
        utf8.insert(utf8.end(), {0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80});
        utf16.insert(utf16.end(), {0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE});
    }
    for (const a_chunking_case& c : {a_chunking_case{"long into UTF-16", make_test_utf8_to_utf16, utf8},
                                     a_chunking_case{"long out of UTF-16", make_test_utf16_to_utf8, utf16}}) {
        // The expected outcome is taken once from a single call and then compared with every plan.
        const a_conversion_outcome expected = convert_in_one_call(c);
        // Splits 0 and 1 cut at the start, 511 and 513 straddle the 512-byte boundary, and size
        // minus 3 (1197 here) cuts near the end.
        const size_t splits[] = {0, 1, 511, 513, c.input.size() - 3};
        // Sizes run from 1 byte, smaller than one UTF-16 unit, up to 4096, which holds the whole
        // 1200-byte output of either case.
        const size_t output_sizes[] = {1, 7, 9, 100, 4096};
        for (size_t split : splits) {
            for (size_t output_size : output_sizes) {
                // The two bits of layout select an odd input address (bit 0) and an odd output
                // address (bit 1), giving all four alignments.
                for (int layout = 0; layout < 4; ++layout) {
                    a_chunking_plan plan;
                    plan.split = split;
                    plan.output_size = output_size;
                    plan.odd_input = (layout & 1) != 0;
                    plan.odd_output = (layout & 2) != 0;
                    EXPECT_EQ(convert_in_pieces(c, plan), expected)
                        << c.name << ": split " << split << ", output size " << output_size << ", layout " << layout;
                }
            }
        }
    }
}
