// The byte-order swapper between the two forms of UTF-16.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_swap.h"
#include "support/builtin_locale.h"

namespace {

using bytes = std::vector<unsigned char>;

// Both rows are the UTF-16BE row and the locale is null; the validity test below shows that giving
// the same row on both sides is what makes the swapper valid.
std::unique_ptr<CharsetConverterBase> make_swap() {
    return std::make_unique<UTF16SwapEndianCharsetConverter>(nullptr, row("UTF-16BE"), row("UTF-16BE"));
}

}  // namespace

// Each two-byte unit is reversed and nothing is decoded: 00 41 becomes 41 00 and 20 AC becomes AC
// 20. D8 3D, a lone high surrogate, is swapped like any other unit, and the status stays 0.
TEST(SwapConverter, SwapsTheBytesOfEveryCodeUnit) {
    a_conversion_outcome outcome = convert_in_one_call({"", make_swap, {0x00, 0x41, 0x20, 0xAC, 0xD8, 0x3D}});
    EXPECT_EQ(outcome.output, bytes({0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8}));
    EXPECT_EQ(outcome.result, CONV_OK);
    EXPECT_EQ(outcome.status, 0u);
}

// The first piece is not the last one, so its odd third byte 0x20 counts as consumed but is held
// back, and the result is still CONV_OK. The next piece's 0xAC completes the unit as AC 20.
TEST(SwapConverter, HoldsAnOddLastByteWithoutAskingForMoreOutput) {
    auto converter = make_swap();
    PivotBuffer pivot;
    a_single_call first = convert_call(*converter, pivot, {0x00, 0x41, 0x20}, 16, 0);
    EXPECT_EQ(first.result, CONV_OK);
    EXPECT_EQ(first.consumed, 3u);
    EXPECT_EQ(first.output, bytes({0x41, 0x00}));
    a_single_call second = convert_call(*converter, pivot, {0xAC}, 16, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, bytes({0xAC, 0x20}));
}

// A byte left over when the input ends becomes the row's substitution bytes and sets the truncated
// status bit with CONV_OK. With the truncated option set, nothing is written for it and the call
// returns CONV_TRUNCATED_CHAR.
TEST(SwapConverter, ReplacesAByteLeftAtTheEndOrStopsOnItUnderTheOption) {
    a_conversion_outcome replaced = convert_in_one_call({"", make_swap, {0x00, 0x41, 0x20}});
    EXPECT_EQ(replaced.output, bytes({0x41, 0x00, 0xFF, 0xFD}));  // the UTF-16BE row's substitution bytes
    EXPECT_EQ(replaced.status, CONV_FLAG_TRUNCATED);
    EXPECT_EQ(replaced.result, CONV_OK);

    a_conversion_outcome stopped = convert_in_one_call({"", make_swap, {0x00, 0x41, 0x20}, CONV_FLAG_TRUNCATED});
    EXPECT_EQ(stopped.output, bytes({0x41, 0x00}));
    EXPECT_EQ(stopped.result, CONV_TRUNCATED_CHAR);
}

// With 3 bytes of output, the first unit fills two and the swapped second unit can only start. Its
// other byte, 0x20, is kept while all 4 input bytes count as consumed, and it comes out of the
// next call even though that call has no input.
TEST(SwapConverter, KeepsTheSecondByteOfAUnitCutByTheEndOfTheOutput) {
    auto converter = make_swap();
    PivotBuffer pivot;
    a_single_call first = convert_call(*converter, pivot, {0x00, 0x41, 0x20, 0xAC}, 3, 1);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(first.consumed, 4u);
    EXPECT_EQ(first.output, bytes({0x41, 0x00, 0xAC}));
    a_single_call second = convert_call(*converter, pivot, {}, 3, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, bytes({0x20}));
}

// Each case is checked against its one-call conversion, covering whole units and both ways of
// handling an odd last byte.
TEST(SwapConverter, GivesTheSameBytesHoweverTheInputIsCut) {
    const a_chunking_case cases[] = {
        {"whole units", make_swap, {0x00, 0x41, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}},
        {"odd length, replaced", make_swap, {0x00, 0x41, 0x20, 0xAC, 0xD8}},
        {"odd length, stopping", make_swap, {0x00, 0x41, 0x20, 0xAC, 0xD8}, CONV_FLAG_TRUNCATED},
    };
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

// Rows that differ, or null rows, leave valid at 0, and this converter reports 0 for
// support_reporting. The 1-byte call leaves swapped bytes and a held byte pending. After Reset,
// only 42 00 comes out and the status is clear.
TEST(SwapConverter, IsValidOnlyForTheSameRowAndResetClearsItsState) {
    EXPECT_EQ(UTF16SwapEndianCharsetConverter(nullptr, row("UTF-16LE"), row("UTF-16BE")).valid, 0u);
    EXPECT_EQ(UTF16SwapEndianCharsetConverter(nullptr, nullptr, nullptr).valid, 0u);
    auto converter = make_swap();
    EXPECT_EQ(converter->valid, 1u);
    EXPECT_EQ(converter->support_reporting(), 0u);
    PivotBuffer pivot;
    convert_call(*converter, pivot, {0x00, 0x41, 0x20}, 1, 0);
    converter->Reset();
    a_single_call call = convert_call(*converter, pivot, {0x00, 0x42}, 8, 1);
    EXPECT_EQ(call.output, bytes({0x42, 0x00}));
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(converter->status, 0u);
}
