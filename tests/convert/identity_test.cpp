// The identity converter: a plain copy between a character set and itself.
#include <gtest/gtest.h>

#include "chunking_harness.h"
#include "convert/csconv_identity.h"
#include "test_converters.h"

namespace {

// SAMPLE holds a zero byte and high bytes that are not valid UTF-8 on their own, so a passing copy
// shows that no byte value is treated specially.
const std::vector<unsigned char> SAMPLE = {0x41, 0xE2, 0x82, 0xAC, 0x00, 0xFF, 0x80, 0x42};

}  // namespace

// Validity needs the same row on both sides: two different rows give 0, and null rows give 0 as
// well.
TEST(IdentityConverter, IsValidOnlyForOneRowOnBothSides) {
    const CharsetInfo* latin1 = charset_row_with_id(1);
    const CharsetInfo* ascii = charset_row_with_id(0);
    EXPECT_EQ(IdentityCharsetConverter(nullptr, latin1, latin1).valid, 1u);
    EXPECT_EQ(IdentityCharsetConverter(nullptr, latin1, ascii).valid, 0u);
    EXPECT_EQ(IdentityCharsetConverter(nullptr, nullptr, nullptr).valid, 0u);
}

// After close, valid reads 0, while the two queries answer 1 and 0 on an open converter.
TEST(IdentityConverter, AnswersItsQueriesAndCloseClearsValid) {
    const CharsetInfo* latin1 = charset_row_with_id(1);
    IdentityCharsetConverter converter(nullptr, latin1, latin1);
    EXPECT_EQ(converter.is_identity(), 1u);
    EXPECT_EQ(converter.support_reporting(), 0u);
    converter.close();
    EXPECT_EQ(converter.valid, 0u);
}

// Each check runs once with flush off and once with it on, because a plain copy must not depend on
// flushing.
TEST(IdentityConverter, CopiesWhatFitsAndAsksForMoreRoomWhenInputIsLeft) {
    const CharsetInfo* latin1 = charset_row_with_id(1);
    IdentityCharsetConverter converter(nullptr, latin1, latin1);
    PivotBuffer pivot;
    for (unsigned flush : {0u, 1u}) {
        // With 3 bytes of room for 8 input bytes, exactly the first three are copied and consumed,
        // and the overrun asks the caller to call again for the other five.
        a_single_call short_room = convert_call(converter, pivot, SAMPLE, 3, flush);
        EXPECT_EQ(short_room.result, CONV_BUFFER_OVERRUN);
        EXPECT_EQ(short_room.output, std::vector<unsigned char>({0x41, 0xE2, 0x82}));
        EXPECT_EQ(short_room.consumed, 3u);

        a_single_call exact_room = convert_call(converter, pivot, SAMPLE, SAMPLE.size(), flush);
        EXPECT_EQ(exact_room.result, CONV_OK);
        EXPECT_EQ(exact_room.output, SAMPLE);

        a_single_call no_input = convert_call(converter, pivot, {}, 4, flush);
        EXPECT_EQ(no_input.result, CONV_OK);
        EXPECT_TRUE(no_input.output.empty());
    }
    // The pivot's fill pointer never moves from its start, so the copy goes straight from input to
    // output without staging anything in the pivot.
    EXPECT_EQ(pivot.fill, pivot.data);
}

// The case carries a factory rather than a converter, so the harness can start each way of cutting
// the input from a new converter.
TEST(IdentityConverter, GivesTheSameBytesHoweverTheInputIsCut) {
    const CharsetInfo* latin1 = charset_row_with_id(1);
    expect_chunking_invariant(
        {"identity", [latin1] { return std::make_unique<IdentityCharsetConverter>(nullptr, latin1, latin1); }, SAMPLE});
}
