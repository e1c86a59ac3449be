// The staging bases of the converters into and out of native UTF-16: pending
// input for cut characters, pending output for what did not fit, aligned
// windows at odd addresses, and the cut character met while flushing. Native
// UTF-16 is little-endian here.
#include <gtest/gtest.h>

#include <vector>

#include "chunking_harness.h"
#include "test_converters.h"

namespace {

using Bytes = std::vector<unsigned char>;

// U+0041 U+20AC U+1F600 U+0042 in UTF-8 and in native UTF-16.
const Bytes STAGING_SAMPLE_UTF8 = {0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x42};
// The third character takes two code units, so the five characters' worth of units come to ten
// bytes.
const Bytes STAGING_SAMPLE_UTF16 = {0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0x42, 0x00};

}  // namespace

// The first call converts 0x41 and counts all three bytes as consumed, holding E2 82 inside the
// converter. The second call's 0xAC completes the euro sign, which comes out ahead of the 0x42.
TEST(ToUTF16Staging, HoldsACutCharacterUntilTheNextPieceCompletesIt) {
    TestUTF8ToUTF16Converter converter;
    PivotBuffer pivot;
    a_single_call first = convert_call(converter, pivot, {0x41, 0xE2, 0x82}, 16, 0);
    EXPECT_EQ(first.result, CONV_OK);
    EXPECT_EQ(first.output, Bytes({0x41, 0x00}));
    EXPECT_EQ(first.consumed, 3u);
    a_single_call second = convert_call(converter, pivot, {0xAC, 0x42}, 16, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, Bytes({0xAC, 0x20, 0x42, 0x00}));
    EXPECT_EQ(second.consumed, 2u);
    EXPECT_EQ(converter.status, 0u);
}

// When flushing meets a cut character, it is replaced by U+FFFD, written FD FF in native order,
// and the truncation bit is set. This happens whether the cut bytes came in the same call or were
// held from an earlier one.
TEST(ToUTF16Staging, ACutCharacterWhileFlushingBecomesUFFFD) {
    TestUTF8ToUTF16Converter in_one_piece;
    PivotBuffer pivot;
    a_single_call call = convert_call(in_one_piece, pivot, {0x41, 0xE2, 0x82}, 16, 1);
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(call.output, Bytes({0x41, 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(call.consumed, 3u);
    EXPECT_EQ(in_one_piece.status, CONV_FLAG_TRUNCATED);

    TestUTF8ToUTF16Converter held;
    EXPECT_EQ(convert_call(held, pivot, {0xE2, 0x82}, 16, 0).output, Bytes());
    a_single_call flush = convert_call(held, pivot, {}, 16, 1);
    EXPECT_EQ(flush.result, CONV_OK);
    EXPECT_EQ(flush.output, Bytes({0xFD, 0xFF}));
    EXPECT_EQ(held.status, CONV_FLAG_TRUNCATED);
}

// With the truncation option, the stop gives the cut bytes back: only the 1 byte of 0x41 counts as
// consumed. A held E2 followed by 0x82 on a flush stops with none of the new byte consumed and
// nothing output.
TEST(ToUTF16Staging, TheTruncationOptionStopsWithNothingOfTheCutCharacterConsumed) {
    PivotBuffer pivot;
    TestUTF8ToUTF16Converter in_one_piece;
    in_one_piece.options = CONV_FLAG_TRUNCATED;
    a_single_call call = convert_call(in_one_piece, pivot, {0x41, 0xE2, 0x82}, 16, 1);
    EXPECT_EQ(call.result, CONV_TRUNCATED_CHAR);
    EXPECT_EQ(call.output, Bytes({0x41, 0x00}));
    EXPECT_EQ(call.consumed, 1u);
    EXPECT_EQ(in_one_piece.status, CONV_FLAG_TRUNCATED);

    TestUTF8ToUTF16Converter held;
    held.options = CONV_FLAG_TRUNCATED;
    EXPECT_EQ(convert_call(held, pivot, {0xE2}, 16, 0).result, CONV_OK);
    a_single_call stop = convert_call(held, pivot, {0x82}, 16, 1);
    EXPECT_EQ(stop.result, CONV_TRUNCATED_CHAR);
    EXPECT_EQ(stop.consumed, 0u);
    EXPECT_TRUE(stop.output.empty());
}

// The 5 input bytes make 6 output bytes. Every room size from 1 to 7 consumes all the input, even
// when less output fits. For example, room 3 delivers 3D D8 00 now, and DE 41 00 comes out before
// 42 00 on the next call. Room 1 splits even a single code unit.
TEST(ToUTF16Staging, ASmallOutputGetsItsShareAndTheRestIsDeliveredFirstNextTime) {
    const Bytes input = {0xF0, 0x9F, 0x98, 0x80, 0x41};
    const Bytes expected = {0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00};
    for (size_t room = 1; room <= 7; ++room) {
        for (bool odd_output : {false, true}) {
            TestUTF8ToUTF16Converter converter;
            PivotBuffer pivot;
            a_single_call first = convert_call(converter, pivot, input, room, 0, false, odd_output);
            size_t delivered = room < expected.size() ? room : expected.size();
            EXPECT_EQ(first.output, Bytes(expected.begin(), expected.begin() + delivered)) << room;
            EXPECT_EQ(first.consumed, input.size()) << room;
            EXPECT_EQ(first.result, delivered < expected.size() ? CONV_BUFFER_OVERRUN : CONV_OK) << room;
            a_single_call rest = convert_call(converter, pivot, {0x42}, 16, 1, false, odd_output);
            Bytes tail(expected.begin() + delivered, expected.end());
            tail.insert(tail.end(), {0x42, 0x00});
            EXPECT_EQ(rest.output, tail) << room;
            EXPECT_EQ(rest.result, CONV_OK) << room;
        }
    }
}

TEST(ToUTF16Staging, OddOutputAddressGivesTheSameBytes) {
    for (size_t room : {9u, 10u, 64u}) {
        TestUTF8ToUTF16Converter converter;
        PivotBuffer pivot;
        // Room 9 is odd and cuts the last code unit in half, 10 fits exactly, and 64 leaves spare
        // room. Each gives the first min(room, 10) bytes.
        a_single_call call = convert_call(converter, pivot, STAGING_SAMPLE_UTF8, room, 1, true, true);
        EXPECT_EQ(call.result, room >= STAGING_SAMPLE_UTF16.size() ? CONV_OK : CONV_BUFFER_OVERRUN) << room;
        EXPECT_EQ(call.output, Bytes(STAGING_SAMPLE_UTF16.begin(),
                                     STAGING_SAMPLE_UTF16.begin() + std::min(room, STAGING_SAMPLE_UTF16.size())))
            << room;
    }
}

// F4 90 80 80 is illegal. With the illegal option, all 5 bytes count as consumed, yet only 0x41 is
// output and the call stops. Without the option, U+FFFD takes its place, but the status bit is
// still raised.
TEST(ToUTF16Staging, AStopCodeAtTheEndOfFlushedInputIsReported) {
    PivotBuffer pivot;
    TestUTF8ToUTF16Converter stopping;
    stopping.options = CONV_FLAG_ILLEGAL;
    a_single_call stop = convert_call(stopping, pivot, {0x41, 0xF4, 0x90, 0x80, 0x80}, 64, 1);
    EXPECT_EQ(stop.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(stop.output, Bytes({0x41, 0x00}));
    EXPECT_EQ(stop.consumed, 5u);
    EXPECT_EQ(stopping.status, CONV_FLAG_ILLEGAL);

    TestUTF8ToUTF16Converter substituting;
    a_single_call go_on = convert_call(substituting, pivot, {0x41, 0xF4, 0x90, 0x80, 0x80}, 64, 1);
    EXPECT_EQ(go_on.result, CONV_OK);
    EXPECT_EQ(go_on.output, Bytes({0x41, 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(substituting.status, CONV_FLAG_ILLEGAL);
}

// With 1 byte of room, only 0x41 leaves, and the illegal sequence is consumed. The stop is held
// back until the pending 0x00 is delivered on the next call, which then reports it with 0 bytes
// consumed.
TEST(ToUTF16Staging, AStopCodeWaitsUntilTheBytesConvertedBeforeItAreDelivered) {
    TestUTF8ToUTF16Converter converter;
    converter.options = CONV_FLAG_ILLEGAL;
    PivotBuffer pivot;
    a_single_call first = convert_call(converter, pivot, {0x41, 0xF4, 0x90, 0x80, 0x80, 0x42}, 1, 0);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(first.output, Bytes({0x41}));
    EXPECT_EQ(first.consumed, 5u);
    a_single_call second = convert_call(converter, pivot, {0x42}, 1, 0);
    EXPECT_EQ(second.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(second.output, Bytes({0x00}));
    EXPECT_EQ(second.consumed, 0u);
}

TEST(ToUTF16Staging, ResetClearsStatusAndBothPendingAreas) {
    TestUTF8ToUTF16Converter converter;
    PivotBuffer pivot;
    // The four bytes make 4 output bytes, but 2 bytes of room leave 2 of them pending inside the
    // converter.
    convert_call(converter, pivot, {0xF0, 0x9F, 0x98, 0x80}, 2, 0);  // leaves two bytes of output pending
    convert_call(converter, pivot, {0xE2}, 0, 0);                    // no room: nothing taken
    convert_call(converter, pivot, {}, 2, 0);
    convert_call(converter, pivot, {0xE2}, 16, 0);  // cut character held
    converter.status = CONV_FLAG_ILLEGAL;
    // At this point the converter holds a cut E2 and a status bit, so it is not idle before Reset.
    ASSERT_FALSE(converter.is_idle());
    converter.Reset();
    EXPECT_EQ(converter.status, 0u);
    EXPECT_TRUE(converter.is_idle());
    // After Reset, a flush of 0x41 gives only 41 00, with no U+FFFD for the E2 that was held
    // earlier.
    a_single_call fresh = convert_call(converter, pivot, {0x41}, 16, 1);
    EXPECT_EQ(fresh.output, Bytes({0x41, 0x00}));
    EXPECT_EQ(converter.status, 0u);
    EXPECT_EQ(converter.is_identity(), 0u);
}

// The test expects a fatal result with exactly 16 of the 20 input bytes reported as consumed. The
// remaining 4 bytes are thus visibly left over, not dropped with success reported.
TEST(ToUTF16Staging, AConverterThatRefusesInputGetsAFatalResultNotASilentDrop) {
    RefusingToUTF16Converter converter;
    PivotBuffer pivot;
    a_single_call call = convert_call(converter, pivot, Bytes(20, 0x41), 64, 0);
    EXPECT_EQ(call.result, CONV_FATAL);
    EXPECT_EQ(call.consumed, 16u);
}

// An odd input address must give the same UTF-8 as aligned input, whether the output address is
// even or odd.
TEST(FromUTF16Staging, OddInputAddressIsConvertedFromAlignedCodeUnits) {
    const Bytes expected = {0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x42};
    for (bool odd_output : {false, true}) {
        TestUTF16ToUTF8Converter converter;
        PivotBuffer pivot;
        a_single_call call = convert_call(converter, pivot, STAGING_SAMPLE_UTF16, 64, 1, true, odd_output);
        EXPECT_EQ(call.result, CONV_OK);
        EXPECT_EQ(call.output, expected);
        EXPECT_EQ(call.consumed, STAGING_SAMPLE_UTF16.size());
    }
}

// The lone 0x42 is held and counted as consumed (3 bytes). The flush replaces it with EF BF BD in
// the UTF-8 target and sets the truncation bit. With the truncation option, the lone byte is given
// back instead, so only 2 bytes count as consumed.
TEST(FromUTF16Staging, ALoneLastByteWhileFlushingBecomesTheTargetsSubstitution) {
    PivotBuffer pivot;
    TestUTF16ToUTF8Converter converter;
    a_single_call held = convert_call(converter, pivot, {0x41, 0x00, 0x42}, 16, 0);
    EXPECT_EQ(held.result, CONV_OK);
    EXPECT_EQ(held.output, Bytes({0x41}));
    EXPECT_EQ(held.consumed, 3u);
    a_single_call flush = convert_call(converter, pivot, {}, 16, 1);
    EXPECT_EQ(flush.output, Bytes({0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(converter.status, CONV_FLAG_TRUNCATED);

    TestUTF16ToUTF8Converter stopping;
    stopping.options = CONV_FLAG_TRUNCATED;
    a_single_call stop = convert_call(stopping, pivot, {0x41, 0x00, 0x42}, 16, 1);
    EXPECT_EQ(stop.result, CONV_TRUNCATED_CHAR);
    EXPECT_EQ(stop.output, Bytes({0x41}));
    EXPECT_EQ(stop.consumed, 2u);
}

// A high surrogate with nothing after it at the flush is treated as cut, so it raises the
// truncation bit rather than the illegal bit.
TEST(FromUTF16Staging, AHighSurrogateCutWhileFlushingIsTruncatedNotIllegal) {
    TestUTF16ToUTF8Converter converter;
    PivotBuffer pivot;
    a_single_call call = convert_call(converter, pivot, {0x41, 0x00, 0x3D, 0xD8}, 16, 1);
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(call.output, Bytes({0x41, 0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(converter.status, CONV_FLAG_TRUNCATED);
}

// A lone low surrogate first stops with 0 consumed. An unmappable unit FF FF first also outputs
// nothing, but counts its 2 bytes as consumed.
TEST(FromUTF16Staging, AStopBeforeTheFirstUnitIsReportedWithNothingConsumed) {
    PivotBuffer pivot;
    TestUTF16ToUTF8Converter stopping;
    stopping.options = CONV_FLAG_ILLEGAL;
    a_single_call stop = convert_call(stopping, pivot, {0x00, 0xDC, 0x41, 0x00}, 16, 0);
    EXPECT_EQ(stop.result, CONV_ILLEGAL_CHAR);
    EXPECT_TRUE(stop.output.empty());
    EXPECT_EQ(stop.consumed, 0u);
    EXPECT_EQ(stopping.status, CONV_FLAG_ILLEGAL);

    TestUTF16ToUTF8Converter unmappable;
    unmappable.options = CONV_FLAG_UNMAPPABLE;
    a_single_call after = convert_call(unmappable, pivot, {0xFF, 0xFF, 0x41, 0x00}, 16, 1);
    EXPECT_EQ(after.result, CONV_UNMAPPABLE_CHAR);
    EXPECT_TRUE(after.output.empty());
    EXPECT_EQ(after.consumed, 2u);
    EXPECT_EQ(unmappable.status, CONV_FLAG_UNMAPPABLE);
}

TEST(FromUTF16Staging, ASmallOutputGetsWholeBytesInOrder) {
    // U+1F600 U+0041 into UTF-8, three bytes of room at a time.
    TestUTF16ToUTF8Converter converter;
    PivotBuffer pivot;
    // All 6 input bytes are consumed, but only 3 of the 4 UTF-8 bytes of the first character fit.
    // The fourth, 0x80, is kept for the next call.
    a_single_call first = convert_call(converter, pivot, {0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00}, 3, 1);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(first.output, Bytes({0xF0, 0x9F, 0x98}));
    EXPECT_EQ(first.consumed, 6u);
    // The second call delivers the kept 0x80 before converting anything else, then 0x41.
    a_single_call second = convert_call(converter, pivot, {}, 3, 1);
    EXPECT_EQ(second.output, Bytes({0x80, 0x41}));
    EXPECT_EQ(second.result, CONV_OK);
}

TEST(FromUTF16Staging, AFlushedConverterStillHoldingBytesAsksForAnotherCallWhateverRoomItLeft) {
    WholeGroupFromUTF16Converter converter;
    PivotBuffer pivot;
    // The second group does not fit the five bytes left after the first.
    a_single_call first = convert_call(converter, pivot, {0x61, 0x00, 0x62, 0x00}, 11, 1);
    EXPECT_EQ(first.result, CONV_BUFFER_OVERRUN);
    // Each code unit becomes six copies of its byte. After the first group, 5 bytes of the 11 are
    // left, which cannot hold the next group. The call therefore reports an overrun even though it
    // was flushing and consumed all 4 bytes.
    EXPECT_EQ(first.output, Bytes({0x61, 0x61, 0x61, 0x61, 0x61, 0x61}));
    EXPECT_EQ(first.consumed, 4u);
    EXPECT_FALSE(converter.is_idle());
    a_single_call second = convert_call(converter, pivot, {}, 11, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, Bytes({0x62, 0x62, 0x62, 0x62, 0x62, 0x62}));
    // Once the held group has been delivered on the second flush, the converter is idle again.
    EXPECT_TRUE(converter.is_idle());
}
