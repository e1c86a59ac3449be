// Scanners: separators, dots and file names found one character at a time.
#include <gtest/gtest.h>

#include "files/fileutil.h"
#include "path_test_fixtures.h"

namespace {

// Converts a result pointer to an offset, -1 for null, so the cases can be written as numbers.
long offset_of(const char* base, const char* found) { return found ? found - base : -1; }

struct ScanCase {
    const char* path;
    int mode;
    long expected;  // offset of the result in path, -1 for NULL
};

class PathScanners : public ::testing::Test {
protected:
    CCollation c;
    ShiftJisCollation sjis;
};

TEST_F(PathScanners, FindFilenameReturnsTheTextAfterTheLastSeparatorOfTheMode) {
    // Mode 0 stops only at '/', so "a\\b" is all name; mode 2 also stops at '\\' and ':', giving 3
    // for "C:\\x" and 2 for "C:x"; modes 5 and -1 find no separator in "a/b"; an empty path gives
    // its start and "a/" gives the terminator's offset.
    const ScanCase cases[] = {
        {"dir/sub/file.txt", 0, 8},
        {"dir/sub/file.txt", 1, 8},
        {"C:\\x", 2, 3},
        {"C:x", 2, 2},
        {"a\\b", 0, 0},
        {"a/b", 5, 0},
        {"a/b", -1, 0},
        {"", 0, 0},
        {"a/", 0, 2},
        {"plain", 2, 0},
    };
    for (const ScanCase& tc : cases) {
        EXPECT_EQ(offset_of(tc.path, FindFilename(c.collation, tc.path, tc.mode)), tc.expected)
            << tc.path << " mode " << tc.mode;
    }
}

TEST_F(PathScanners, FindLastAndNextPathSeparatorHonourTheMode) {
    // Mode 2 finds the ':' at 5 in "a/b\\c:d", while mode 0 ignores the backslash and finds the
    // '/' at 1.
    const ScanCase last[] = {{"a/b/c", 0, 3},  {"abc", 0, -1}, {"a/b\\c:d", 2, 5},
                             {"a/b\\c", 0, 1}, {"a/b", 5, -1}, {"", 2, -1}};
    for (const ScanCase& tc : last) {
        EXPECT_EQ(offset_of(tc.path, FindLastPathSeparator(c.collation, tc.path, tc.mode)), tc.expected)
            << tc.path << " mode " << tc.mode;
    }
    // Mode 2 stops at the ':' at 2 and mode 0 at the '/' at 4; mode 7 finds nothing.
    const ScanCase next[] = {{"a/b/c", 0, 1}, {"ab:c/d", 2, 2}, {"ab:c/d", 0, 4}, {"a/b", 7, -1}, {"ab", 2, -1}};
    for (const ScanCase& tc : next) {
        EXPECT_EQ(offset_of(tc.path, FindNextPathSeparator(c.collation, tc.path, tc.mode)), tc.expected)
            << tc.path << " mode " << tc.mode;
    }
    // The UNC scan skips '\\' and ':' and stops at the first '/', offset 6; with no '/' it returns
    // null.
    const char* unc = "ab\\c:d/e/f";
    EXPECT_EQ(offset_of(unc, FindNextUNCSeparator(c.collation, unc)), 6);
    EXPECT_EQ(FindNextUNCSeparator(c.collation, "ab\\c"), nullptr);
}

TEST_F(PathScanners, FindExtensionSeparatorLooksOnlyAfterTheLastSlash) {
    // Only dots after the last slash count, and the last of them is returned: "a/b.c.d" gives 5,
    // ".profile" gives 0, and "a.b/c" or "a/" give null.
    const ScanCase cases[] = {{"a.b/c", 0, -1},   {"a/b.c.d", 0, 5}, {"file", 0, -1},
                              {".profile", 0, 0}, {"a.b", 0, 1},     {"a/", 0, -1}};
    for (const ScanCase& tc : cases) {
        EXPECT_EQ(offset_of(tc.path, FindExtensionSeparator(c.collation, tc.path)), tc.expected) << tc.path;
    }
}

TEST_F(PathScanners, ATrailByteEqualToASeparatorOrDotIsNeverTakenForOne) {
    // "dir\" then U+8868, whose Shift_JIS form 0x95 0x5C ends in a '\\' byte.
    const char* backslash_trail = "dir\\\x95\x5C";
    // Under Shift_JIS the 0x5C after 0x95 is a trail byte, so the real backslash at 3 ends the
    // directory and the name starts at 4; the C collation takes 0x5C as a backslash and the name
    // starts at 6.
    EXPECT_EQ(offset_of(backslash_trail, FindFilename(sjis.collation, backslash_trail, 2)), 4);
    EXPECT_EQ(offset_of(backslash_trail, FindLastPathSeparator(sjis.collation, backslash_trail, 2)), 3);
    EXPECT_EQ(offset_of(backslash_trail, FindFilename(c.collation, backslash_trail, 2)), 6);

    const char* slash_trail = "a/\x95/";
    EXPECT_EQ(offset_of(slash_trail, FindLastPathSeparator(sjis.collation, slash_trail, 0)), 1);
    EXPECT_EQ(offset_of(slash_trail, FindLastPathSeparator(c.collation, slash_trail, 0)), 3);

    const char* leading = "\x95/a/b";
    EXPECT_EQ(offset_of(leading, FindNextPathSeparator(sjis.collation, leading, 0)), 3);
    EXPECT_EQ(offset_of(leading, FindNextUNCSeparator(sjis.collation, leading)), 3);

    const char* dot_trail = "f.x\x95.";
    EXPECT_EQ(offset_of(dot_trail, FindExtensionSeparator(sjis.collation, dot_trail)), 1);
    EXPECT_EQ(offset_of(dot_trail, FindExtensionSeparator(c.collation, dot_trail)), 4);
}

TEST_F(PathScanners, ALeadByteAtTheEndNeverStepsPastTheTerminator) {
    // A terminator follows the 0x95 lead byte; the scanners must stop there rather than swallow it
    // as a trail byte, which would reach the '/' at 4.
    const char text[] = "ab\x95\0/x";
    EXPECT_EQ(FindLastPathSeparator(sjis.collation, text, 0), nullptr);
    EXPECT_EQ(FindExtensionSeparator(sjis.collation, text), nullptr);
    EXPECT_EQ(offset_of(text, FindFilename(sjis.collation, text, 0)), 0);
}

TEST_F(PathScanners, ANullPathFindsNothing) {
    // A null path gives null in every scanner, whatever the mode.
    EXPECT_EQ(FindFilename(c.collation, nullptr, 0), nullptr);
    EXPECT_EQ(FindLastPathSeparator(c.collation, nullptr, 0), nullptr);
    EXPECT_EQ(FindNextPathSeparator(c.collation, nullptr, 2), nullptr);
    EXPECT_EQ(FindExtensionSeparator(c.collation, nullptr), nullptr);
}

}  // namespace
