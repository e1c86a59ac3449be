// Messages of database-initialisation errors: a code's own message with the
// caller's values, and the system-error message with the code as its one int
// value for codes without a message of their own.
#include "messages/mapierr_string.h"

#include <gtest/gtest.h>

#include <string>

#include "res_image.h"

namespace {

// Each test gets a resource image with the system-error text 5039, which takes one int (!d!), and
// the messages of codes -30000 and -29999.
class InitErrorMessage : public ::testing::Test {
protected:
    void SetUp() override {
        ResFixture writer;
        writer.add(5039, "Error %1!d!");
        writer.add(5306, "Cannot open %2 in %1");  // the message of -30000
        writer.add(5328, "Wrong value %1!d!");     // the message of -29999
        image_ = std::make_unique<ResImage>(writer);
        ASSERT_TRUE(image_->opened());
        // Registering the image's file is what lets FormatErrorMessage and MapADBInitErrorToString
        // find these texts.
        strings.AppendResFile(&image_->file);
    }

    // image_ is declared before strings, so strings is destroyed first, while the file it holds is
    // still alive.
    std::unique_ptr<ResImage> image_;
    UTLangStringBase strings{nullptr};
    char out[64];
};

TEST_F(InitErrorMessage, ErrorRecordOfACodeWithItsOwnMessageTakesTheCallersValues) {
    const UTErrorCode error{ERROR_KIND_DB_INIT, -30000};
    // The message fills %1 with "/data" and %2 with "db.kdb", so the caller's values land in the
    // message's order. The 27 is the text's length: 12 + 6 + 4 + 5.
    EXPECT_EQ(strings.FormatErrorMessage(error, out, sizeof out, "/data", "db.kdb"), 27u);
    EXPECT_STREQ(out, "Cannot open db.kdb in /data");
}

TEST_F(InitErrorMessage, ErrorRecordOfACodeWithoutMessageIsTheSystemErrorMessageOfTheCode) {
    // -29967 has a table row but no message of its own; -29923 and -30001 lie outside the table.
    // All three fall back to text 5039 with the code as its int value, and the string argument is
    // not used.
    for (int code : {-29967, -29923, -30001}) {
        const UTErrorCode error{ERROR_KIND_DB_INIT, code};
        strings.FormatErrorMessage(error, out, sizeof out, "ignored");
        EXPECT_EQ(std::string(out), "Error " + std::to_string(code));
    }
}

TEST_F(InitErrorMessage, ToStringFormatsTheCodesMessageWithTheTwoStrings) {
    EXPECT_STREQ(MapADBInitErrorToString(strings, -30000, out, sizeof out, "/data", "db.kdb"),
                 "Cannot open db.kdb in /data");
}

// Even though two strings are passed, the fallback formats the code as a number.
TEST_F(InitErrorMessage, ToStringOfACodeWithoutMessageFormatsItsNumberNotTheStrings) {
    for (int code : {-29967, -29923}) {
        EXPECT_EQ(std::string(MapADBInitErrorToString(strings, code, out, sizeof out, "a", "b")),
                  "Error " + std::to_string(code));
    }
}

// Message 5328 asks for an int through !d!, but this function supplies strings, so the text is
// returned unformatted.
TEST_F(InitErrorMessage, ToStringOfAMessageThatReadsOtherValuesGivesItsTextAsItStands) {
    EXPECT_STREQ(MapADBInitErrorToString(strings, -29999, out, sizeof out, "a", "b"), "Wrong value %1!d!");
}

}  // namespace
