/*
 * Exercises KVFileVersion, which holds four signed version numbers plus a text field. set(text)
 * reads four dot-separated numbers and answers 1, or answers 0 and keeps the old numbers; set with
 * four integers assigns them directly. as_string formats the numbers into text, cut to 31
 * characters, and the comparisons follow the numbers. set_from_file takes the numbers from a
 * version record found inside a file.
 */
#include "core/kvfilever.h"

#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/version_record_fixture.h"

namespace {

// Checks each field separately, so a failing case reports every wrong number rather than only the
// first.
void expect_numbers(const KVFileVersion& v, int major, int minor, int patch, int build) {
    EXPECT_EQ(v.major, major);
    EXPECT_EQ(v.minor, minor);
    EXPECT_EQ(v.patch, patch);
    EXPECT_EQ(v.build, build);
}

}  // namespace

TEST(KVFileVersion, StartsAtZeroWithEmptyText) {
    KVFileVersion v;
    expect_numbers(v, 0, 0, 0, 0);
    EXPECT_STREQ(v.text, "");
    EXPECT_STREQ(v.as_string(), "0.0.0.0");
}

TEST(KVFileVersion, ReadsFourNumbersTheWayPercentIDoes) {
    struct Case {
        const char* text;
        int numbers[4];
    };
    // As with %i, a leading 0 reads octal (011 gives 9) and 0x reads hex (0x11 gives 17). Signs
    // are taken, and text after the fourth number is ignored.
    const Case cases[] = {
        {"17.0.11.7254", {17, 0, 11, 7254}},
        {"17.0.011.7254", {17, 0, 9, 7254}},
        {"0x11.0.1.2", {17, 0, 1, 2}},
        {"-1.+2.3.4 and more", {-1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KVFileVersion v;
        EXPECT_EQ(v.set(c.text), 1u);
        expect_numbers(v, c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3]);
    }
}

TEST(KVFileVersion, LeavesTheNumbersAloneWhenTextLacksOne) {
    for (const char* text : {"17.0.11", "", "a.b.c.d", "17.0.11.", "17,0,11,7254"}) {
        SCOPED_TRACE(text);
        KVFileVersion v;
        // Setting known numbers first makes it visible that a failed read leaves them unchanged.
        v.set(1, 2, 3, 4);
        EXPECT_EQ(v.set(text), 0u);
        expect_numbers(v, 1, 2, 3, 4);
    }
    KVFileVersion v;
    // The cast sends the null argument to the text overload of set.
    EXPECT_EQ(v.set(static_cast<const char*>(nullptr)), 0u);
}

TEST(KVFileVersion, TextIsCutTo31Characters) {
    KVFileVersion v;
    // INT_MIN is spelled this way because the literal 2147483648 is not an int. The full text is 4
    // × 11 characters plus 3 dots, 47 in all, and only its first 31 are kept.
    v.set(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1);
    EXPECT_STREQ(v.as_string(), "-2147483648.-2147483648.-214748");
    v.set(17, 0, 11, 7254);
    EXPECT_STREQ(v.as_string(), "17.0.11.7254");
    // After the long text, the shorter version replaces it entirely, with nothing left over from
    // it.
    EXPECT_STREQ(v.text, "17.0.11.7254");
}

TEST(KVFileVersion, OrdersByMajorMinorPatchThenBuild) {
    const auto version = [](const char* text) {
        KVFileVersion v;
        v.set(text);
        return v;
    };
    EXPECT_LT(version("17.0.11.7254"), version("17.0.11.7255"));
    EXPECT_LT(version("17.0.11.9999"), version("17.0.12.0"));
    EXPECT_LT(version("16.9.9.9"), version("17.0.0.0"));
    EXPECT_GT(version("17.1.0.0"), version("17.0.99.99"));
    // Filling text on one side through as_string still leaves the two equal, so equality goes by
    // the numbers and not by text.
    KVFileVersion formatted = version("17.0.11.7254");
    formatted.as_string();
    EXPECT_EQ(formatted, version("17.0.11.7254"));
}

TEST(KVFileVersion, TakesTheNumbersFromAFilesVersionRecord) {
    TempDir dir;
    const std::string with_record =
        dir.write_file("lib.so", bytes_with_record_at(product_version_record("lib", 17, 0, 11, 7254), 1000));
    // This record has no build entry, so reading it fails and the numbers set just before it stay.
    const std::string without_build = dir.write_file(
        "old.so",
        version_record({{"MODULE", "old"}, {"VERSION_MAJOR", "1"}, {"VERSION_MINOR", "2"}, {"VERSION_PATCH", "3"}}));
    KVFileVersion v;
    ASSERT_EQ(v.set_from_file(with_record.c_str()), 1u);
    expect_numbers(v, 17, 0, 11, 7254);
    EXPECT_STREQ(v.as_string(), "17.0.11.7254");

    v.set(5, 6, 7, 8);
    EXPECT_EQ(v.set_from_file(without_build.c_str()), 0u);
    EXPECT_EQ(v.set_from_file(dir.file("missing").c_str()), 0u);
    expect_numbers(v, 5, 6, 7, 8);
}
