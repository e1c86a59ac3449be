// Splitting paths into directory, name and extension, and joining them again.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "files/lschrfns.h"
#include "files/split.h"

namespace {

// Turns a pointer and a length into text, with "<NULL>" for a null pointer, so absent pieces
// compare against the table's markers.
std::string piece(const char* start, unsigned length) { return start ? std::string(start, length) : "<NULL>"; }

class Split : public ::testing::Test {
protected:
    // LSCharFunctions.init() runs before every test in this fixture.
    void SetUp() override { LSCharFunctions.init(); }
};

TEST_F(Split, Splitpath2PointsAtDirectoryNameAndExtension) {
    struct {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    } const cases[] = {
        {"/usr/lib/libx.so.1", "/usr/lib/", "libx.so", ".1"},
        {".profile", "<NULL>", "<NULL>", ".profile"},
        {"a/b", "a/", "b", "<NULL>"},
        {"name", "<NULL>", "name", "<NULL>"},
        {"dir/", "dir/", "<NULL>", "<NULL>"},
        {"a.b/c", "a.b/", "c", "<NULL>"},
        {"a/b.", "a/", "b", "."},
        {"", "<NULL>", "<NULL>", "<NULL>"},
    };
    for (const auto& tc : cases) {
        const char* drive = "x";
        const char* dir = "x";
        const char* fname = "x";
        const char* ext = "x";
        // Every output starts as "x" and 9 so that an unwritten piece shows up, and no drive is
        // ever reported. The extension starts at the last dot of the name only: "libx.so.1" splits
        // at ".1" and "a.b/c" has none. A leading dot makes the whole name an extension, and a
        // trailing dot yields ".".
        unsigned drive_len = 9, dir_len = 9, fname_len = 9, ext_len = 9;
        ut_splitpath2(tc.path, &drive, &drive_len, &dir, &dir_len, &fname, &fname_len, &ext, &ext_len);
        EXPECT_EQ(drive, nullptr);
        EXPECT_EQ(drive_len, 0u);
        EXPECT_EQ(piece(dir, dir_len), tc.dir) << tc.path;
        EXPECT_EQ(piece(fname, fname_len), tc.fname) << tc.path;
        EXPECT_EQ(piece(ext, ext_len), tc.ext) << tc.path;
        if (!dir) {
            EXPECT_EQ(dir_len, 0u) << tc.path;
        }
    }
    const char* path = "/usr/lib/libx.so.1";
    const char* dir;
    unsigned dir_len;
    // Null pointer pairs skip those pieces. The directory points into path itself, with length 9
    // for "/usr/lib/".
    ut_splitpath2(path, nullptr, nullptr, &dir, &dir_len, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(dir, path);
    EXPECT_EQ(dir_len, 9u);
}

TEST_F(Split, SplitpathCopiesEveryPieceIntoItsBuffer) {
    char drive[4] = "zz", dir[16] = "zz", fname[16] = "zz", ext[8] = "zz";
    // ut_splitpath copies each piece as a string and returns 1; an absent piece, here the drive,
    // becomes "".
    EXPECT_EQ(
        ut_splitpath("/usr/lib/libx.so.1", drive, sizeof drive, dir, sizeof dir, fname, sizeof fname, ext, sizeof ext),
        1u);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, "/usr/lib/");
    EXPECT_STREQ(fname, "libx.so");
    EXPECT_STREQ(ext, ".1");

    // Null buffers of size 0 skip the drive and the extension, and "name" has no directory, so dir
    // is emptied.
    EXPECT_EQ(ut_splitpath("name", nullptr, 0, dir, sizeof dir, fname, sizeof fname, nullptr, 0), 1u);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(fname, "name");
}

TEST_F(Split, SplitpathRefusesAPieceThatDoesNotFit) {
    char dir[16] = "zz", fname[4] = "zz", ext[8] = "zz";
    errno = 0;
    // The name "libx.so" needs 8 bytes but fname has 4, so the call fails and every buffer is
    // emptied, even dir, which "/usr/" would have fitted.
    EXPECT_EQ(ut_splitpath("/usr/libx.so.1", nullptr, 0, dir, sizeof dir, fname, sizeof fname, ext, sizeof ext), 0u);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(fname, "");
    EXPECT_STREQ(ext, "");

    char exact[8];
    // Seven characters in 8 bytes is the exact fit.
    EXPECT_EQ(ut_splitpath("abcdefg", nullptr, 0, nullptr, 0, exact, sizeof exact, nullptr, 0), 1u);
    EXPECT_STREQ(exact, "abcdefg");
}

TEST_F(Split, CopyPieceCopiesAllOrReportsTheCut) {
    char out[4] = "zz";
    // A null source counts as an empty piece. Three characters fit in 4 bytes, four do not.
    EXPECT_EQ(copy_piece(out, sizeof out, nullptr, 5), 1u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(copy_piece(out, sizeof out, "abcdef", 3), 1u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(copy_piece(out, sizeof out, "abcdef", 4), 0u);
}

TEST_F(Split, MakepathJoinsDirectoryNameAndExtension) {
    struct {
        const char* dir;
        const char* fname;
        const char* ext;
        const char* sep;
        const char* expected;
    } const cases[] = {
        {"a", "b", "c", nullptr, "a/b.c"},    {"a/", "b", "c", "\\", "a\\b.c"},
        {"a", "b", ".c", nullptr, "a/b.c"},   {"a", "b", "c", "\\", "a\\b.c"},
        {"a/", "b", nullptr, nullptr, "a/b"}, {nullptr, "b", "c", nullptr, "b.c"},
        {"", "b", "", nullptr, "b"},          {"a", nullptr, nullptr, nullptr, "a/"},
        {"a", "b", "c", "", "a/b.c"},         {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const auto& tc : cases) {
        char out[32] = "junk";
        // The "C:" drive never appears in the output. The separator defaults to '/' when sep is
        // null or empty, and a directory's trailing '/' is replaced by it rather than doubled. A
        // dot is added before the extension only when it is missing. Empty pieces add nothing,
        // except that a lone directory still ends with a separator.
        EXPECT_EQ(ut_makepath(out, sizeof out, "C:", tc.dir, tc.fname, tc.ext, tc.sep), 1u) << tc.expected;
        EXPECT_STREQ(out, tc.expected);
    }
}

TEST_F(Split, MakepathRefusesAPathThatDoesNotFit) {
    char out[4];
    errno = 0;
    // "abc/x" is 5 characters for 4 bytes, and "a/b.c" fails the same way. "ab/" and its NUL fill
    // the 4 bytes exactly, and a buffer of size zero always fails.
    EXPECT_EQ(ut_makepath(out, sizeof out, nullptr, "abc", "x", nullptr, nullptr), 0u);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ut_makepath(out, sizeof out, nullptr, "a", "b", "c", nullptr), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ut_makepath(out, sizeof out, nullptr, "ab", nullptr, nullptr, nullptr), 1u);
    EXPECT_STREQ(out, "ab/");
    EXPECT_EQ(ut_makepath(out, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0u);
}

}  // namespace
