// The resource-file writer the tests and tools/res_writer share: the worked
// example byte for byte, the text listing, and the command.
#include "support/res_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Widths 8, 8, 0, 0 and the one text "170" for id 5000 (0x1388): the root
// table (256 entries) follows the header at 20, its entry 19 points at the
// second table at 1044, whose entry 136 points at the record at 2068.
std::string worked_example_bytes() {
    // The image is 2073 bytes because the record starts at 2068 and takes 5 bytes. Every byte not
    // replaced below stays zero, which is what an unused table entry holds in this example.
    std::string bytes(2073, '\0');
    // The 20-byte header fills offsets 0 to 19, which is why the root table begins at 20.
    bytes.replace(0, 20, std::string("RESO\x78\x56\x34\x12\0\0\0\0\x08\x08\0\0\x14\0\0\0", 20));
    // With 4-byte entries, entry 19 of the root table sits at 20 + 19 × 4 = 96. Index 19 is 0x13,
    // the top 8 bits of id 0x1388 under the first width of 8.
    bytes.replace(96, 4, std::string("\x14\x04\0\0", 4));
    // The second table starts at 20 + 256 × 4 = 1044, so its entry 136 sits at 1044 + 136 × 4 =
    // 1588. Index 136 is 0x88, the next 8 bits of the id. The record follows this table at 1044 +
    // 1024 = 2068.
    bytes.replace(1588, 4, std::string("\x14\x08\0\0", 4));
    // The five record bytes end with the three characters of the text.
    bytes.replace(2068, 5,
                  std::string("\x03\0"
                              "170",
                              5));
    return bytes;
}

TEST(ResWriter, WritesTheWorkedExampleByteForByte) {
    ResFixture file({8, 8, 0, 0});
    file.add(5000, "170");
    EXPECT_EQ(file.bytes(), worked_example_bytes());
}

// The comment line and the blank line of the listing add nothing, so the result matches the worked
// example built directly.
TEST(ResWriter, ListingOfTheWorkedExampleGivesTheSameBytes) {
    ResFixture file;
    std::string error;
    ASSERT_TRUE(parse_res_listing("# version\nwidths 8 8 0 0\n\n5000 170\n", &file, &error)) << error;
    EXPECT_EQ(file.bytes(), worked_example_bytes());
}

TEST(ResWriter, ListingEscapesStandForTheirBytes) {
    ResFixture from_listing;
    std::string error;
    // In the listing, a doubled backslash is one backslash, backslash-n is a newline and
    // backslash-x with two hex digits is that byte, so the text of 7 is 8 bytes with a NUL inside.
    // The expected text is therefore built with an explicit length. A line with only an id, like
    // 8, gives an empty text.
    ASSERT_TRUE(parse_res_listing("widths 16 0 0 0\n7 a\\\\b\\nc\\xE9\\x00d\n8\n", &from_listing, &error)) << error;
    ResFixture expected({16, 0, 0, 0});
    expected.add(7, std::string("a\\b\nc\xE9\0d", 8));
    expected.add(8, "");
    EXPECT_EQ(from_listing.bytes(), expected.bytes());
}

TEST(ResWriter, WrongListingsAreRefusedNamingTheLine) {
    struct Case {
        const char* listing;
        const char* error;
    };
    const Case cases[] = {
        {"70000 too big\n", "line 1: an id from 0 to 65535 is expected"},
        {"# c\nx1 text\n", "line 2: an id from 0 to 65535 is expected"},
        {"widths 8 8 0 1\n", "line 1: widths takes four numbers from 0 to 16 that sum to 16"},
        {"widths 8 8\n", "line 1: widths takes four numbers from 0 to 16 that sum to 16"},
        {"1 a\nwidths 16 0 0 0\n", "line 2: widths must come before the first text"},
        {"1 bad \\q escape\n", "line 1: a backslash starts \\\\, \\n or \\xHH"},
        {"1 cut \\x4\n", "line 1: a backslash starts \\\\, \\n or \\xHH"},
        {"1 a\n1 b\n", "line 2: id 1 is listed twice"},
    };
    for (const Case& c : cases) {
        ResFixture file;
        std::string error;
        EXPECT_FALSE(parse_res_listing(c.listing, &file, &error)) << c.listing;
        EXPECT_EQ(error, c.error) << c.listing;
    }
}

TEST(ResWriterCommand, WritesTheFileItsListingDescribes) {
    TempDir dir;
    std::string listing = dir.write_file("example.txt", "widths 8 8 0 0\n5000 170\n");
    std::string output = dir.file("example.res");
    // The command takes the listing path and then the output path.
    ChildResult result = run_program({KORVA_WRITE_RES_FILE, listing, output}, {});
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    EXPECT_EQ(read_file(output), worked_example_bytes());
}

TEST(ResWriterCommand, WrongListingExitsOneWithTheReasonAndWritesNothing) {
    TempDir dir;
    std::string listing = dir.write_file("bad.txt", "5000 170\n5000 171\n");
    std::string output = dir.file("bad.res");
    ChildResult result = run_program({KORVA_WRITE_RES_FILE, listing, output}, {});
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_NE(result.err.find("line 2: id 5000 is listed twice"), std::string::npos) << result.err;
    // A refused listing leaves no output file behind.
    EXPECT_NE(access(output.c_str(), F_OK), 0);
}

TEST(ResWriterCommand, UnwritableOutputExitsOne) {
    TempDir dir;
    std::string listing = dir.write_file("example.txt", "5000 170\n");
    // The output path names a folder that does not exist inside the temporary directory, so the
    // write cannot succeed.
    ChildResult result = run_program({KORVA_WRITE_RES_FILE, listing, dir.file("missing/example.res")}, {});
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
}

}  // namespace
