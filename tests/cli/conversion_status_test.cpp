// recoder's report of the status a conversion ended with, checked on its own.
#include "conversion_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row per status code: the text conversion_status_message should return (nullptr where it
// should return none) and the value conversion_exit_status should return.
struct a_status_report {
    int32_t status;
    const char* message;  // NULL: nothing printed
    int exit_status;
};

TEST(RecoderConversionStatus, StoppedConversionsPrintTheirMessageAndExitOne) {
    // Codes 2 through 6 each expect a message and exit 1. The codes around them (0, 1, 7) and a
    // negative code expect no message and exit 0, so both edges of that range are checked.
    const a_status_report reports[] = {
        {0, nullptr, 0},
        {1, nullptr, 0},
        {2, "Illegal character -- translation stopped", 1},
        {3, "Unmappable character -- translation stopped", 1},
        {4, "Truncated character -- translation stopped", 1},
        {5, "Fatal error during conversion", 1},
        {6, "Unknown collation identifier", 1},
        {7, nullptr, 0},
        {-1, nullptr, 0},
    };
    for (const a_status_report& report : reports) {
        // All rows share one test, so each failure is tagged with its row's status.
        SCOPED_TRACE(report.status);
        const char* message = conversion_status_message(report.status);
        if (report.message == nullptr) {
            EXPECT_EQ(message, nullptr);
        } else {
            // ASSERT ends this test before a std::string could be built from a null pointer.
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(std::string(message), report.message);
        }
        EXPECT_EQ(conversion_exit_status(report.status), report.exit_status);
    }
}

}  // namespace
