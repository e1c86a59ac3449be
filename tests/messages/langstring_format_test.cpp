// Message strings formatted with the caller's values: messages by id, system
// errors, error records and conversion results, and the plain number that
// stands in for a message that would read other values than those passed.
#include "messages/utlangstring.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "res_image.h"

namespace {

// Message strings over one file of texts.
class LangStringFormat : public ::testing::Test {
protected:
    // Holds one file of these texts in place of any held before.
    void hold(std::initializer_list<std::pair<uint16_t, const char*>> entries) {
        // Emptied first so that each call, even one made repeatedly inside a loop, leaves only the
        // file appended below to look messages up in.
        strings.SetResFiles(nullptr, 0);
        ResFixture writer;
        for (const auto& [id, text] : entries)
            writer.add(id, text);
        image_ = std::make_unique<ResImage>(writer);
        // A fatal assertion in this helper returns from hold only; the test body still runs, and
        // its own expectations then fail.
        ASSERT_TRUE(image_->opened());
        strings.AppendResFile(&image_->file);
    }

    // Owned by the fixture so that the file whose address is handed to strings stays alive for the
    // whole test.
    std::unique_ptr<ResImage> image_;
    UTLangStringBase strings{nullptr};
    char out[64];
};

TEST_F(LangStringFormat, MessageIsFormattedWithTheCallersValues) {
    hold({{100, "Copied %2!d! of %1 files"}});
    // Values are passed in number order, %1 first, wherever they sit in the text; the result
    // counts placed characters without the terminator: 7 + 1 + 4 + 3 + 6 = 21.
    EXPECT_EQ(strings.FormatMiscLangStr(100, out, sizeof out, "ten", 7), 21u);
    EXPECT_STREQ(out, "Copied 7 of ten files");
}

TEST_F(LangStringFormat, MissingMessageGivesTwoNulsAndZero) {
    hold({{100, "x"}});
    std::string buffer(10, 'U');
    // Id 101 is not held, so only the first two bytes are zeroed, and the remaining 'U's show that
    // nothing else was written.
    EXPECT_EQ(strings.FormatMiscLangStr(101, buffer.data(), 10, "a"), 0u);
    EXPECT_EQ(buffer, std::string("\0\0UUUUUUUU", 10));
    EXPECT_EQ(strings.ArrayFormatMiscLangStr(101, buffer.data(), 10, nullptr), 0u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(LangStringFormat, ArrayAndBlockFormsTakeTheirStrings) {
    hold({{100, "%2 then %1"}});
    const char* const values[] = {"first", "second"};
    EXPECT_EQ(strings.ArrayFormatMiscLangStr(100, out, sizeof out, values), 17u);
    EXPECT_STREQ(out, "second then first");
    const char block[] = "a\0b";
    // sizeof block is 4 because it counts the final NUL, so the block holds the strings "a" and
    // "b"; %2 takes the second, giving 8 characters.
    EXPECT_EQ(strings.SQLFormatMiscLangStr(100, out, sizeof out, block, sizeof block), 8u);
    EXPECT_STREQ(out, "b then a");
}

TEST_F(LangStringFormat, StrerrorFormatsTheMessageOfTheErrorWithItsNumber) {
    hold({{5031, "No such file (%1!d!)"}, {5039, "Error %1!d!"}});
    // Strerror's result is compared as a string, so it points at the formatted text; the error
    // number is placed through %1!d!.
    EXPECT_STREQ(strings.Strerror(ENOENT, out, sizeof out), ("No such file (" + std::to_string(ENOENT) + ")").c_str());
    EXPECT_STREQ(strings.Strerror(1000, out, sizeof out), "Error 1000");
    EXPECT_STREQ(strings.Strerror(-1, out, sizeof out), "Error -1");
}

TEST_F(LangStringFormat, MessageThatReadsOtherValuesGivesThePlainNumber) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Error %1", "1000"},           // a string where an int is passed
        {"Error %1!d! %2!d!", "1000"},  // two values where one is passed
        {"Error %2!d!", "1000"},        // number 1 is absent but still reads a value
        {"Error %1!lld!", "1000"},      // a 64-bit value
        {"Error %1!u!", "Error 1000"},  // any 32-bit kind matches
        {"Error without value", "Error without value"},
    };
    for (const Case& c : cases) {
        // Each case replaces the held file, so Strerror sees only that case's text.
        hold({{5039, c.message}});
        EXPECT_STREQ(strings.Strerror(1000, out, sizeof out), c.shown) << c.message;
    }
}

TEST_F(LangStringFormat, StrerrorOfAMissingMessageIsEmpty) {
    // Only id 1 is held, so there is no text for ENOENT, and nothing is placed, not even the plain
    // number.
    hold({{1, "x"}});
    EXPECT_STREQ(strings.Strerror(ENOENT, out, sizeof out), "");
}

TEST_F(LangStringFormat, ErrorRecordOfKindZeroIsTheSystemErrorMessage) {
    hold({{5031, "No such file (%1!d!)"}});
    const UTErrorCode error{ERROR_KIND_SYSTEM, ENOENT};
    const std::string expected = "No such file (" + std::to_string(ENOENT) + ")";
    // The extra "ignored" argument is never placed because the message reads only %1!d!; the
    // result is the text's length.
    EXPECT_EQ(strings.FormatErrorMessage(error, out, sizeof out, "ignored"), expected.size());
    EXPECT_EQ(out, expected);
}

TEST_F(LangStringFormat, ErrorRecordOfAnotherKindIsEmpty) {
    hold({{5031, "No such file"}});
    const UTErrorCode error{7, ENOENT};
    // Kind 7 gives empty output and 0, even though 5031 holds a text.
    EXPECT_EQ(strings.FormatErrorMessage(error, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

TEST_F(LangStringFormat, ConversionResultsHaveTheirMessages) {
    hold({{13990, "overrun %1!d!"},
          {13993, "illegal %1!d!"},
          {13994, "fatal %1!d!"},
          {14000, "collation %1!d!"},
          {14001, "other %1!d!"}});
    struct Case {
        ZOR_CONV_RET code;
        const char* message;
    };
    // The number after each word is the code's value as an int, 0 for CONV_OK up to 6; codes
    // without a text of their own here use the one held as 14001.
    const Case cases[] = {
        {CONV_OK, "other 0"},
        {CONV_BUFFER_OVERRUN, "overrun 1"},
        {CONV_ILLEGAL_CHAR, "illegal 2"},
        {CONV_UNMAPPABLE_CHAR, "other 3"},
        {CONV_TRUNCATED_CHAR, "other 4"},
        {CONV_FATAL, "fatal 5"},
        {CONV_UNKNOWN_COLLATION, "collation 6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strings.GetZORConvRetString(c.code, out, sizeof out), std::string(c.message).size());
        EXPECT_STREQ(out, c.message);
    }
}

TEST_F(LangStringFormat, ConversionMessageThatReadsAStringGivesThePlainCode) {
    hold({{14001, "other %1"}});
    // The text reads a string where the code is passed as an int, so only the code's value, 3, is
    // placed, and 1 is returned.
    EXPECT_EQ(strings.GetZORConvRetString(CONV_UNMAPPABLE_CHAR, out, sizeof out), 1u);
    EXPECT_STREQ(out, "3");
}

}  // namespace
