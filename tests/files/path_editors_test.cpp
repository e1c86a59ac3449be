// Editors: separators, file names and extensions added, copied or removed.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/buffer_sizes.h"
#include "files/fileutil.h"
#include "path_test_fixtures.h"

namespace {

// One input string and the result an edit is expected to leave.
struct EditCase {
    const char* input;
    const char* expected;
};

class PathEditors : public ::testing::Test {
protected:
    // Runs an in-place edit on a copy of input in a PATH_BUFFER_SIZE buffer.
    template <typename Edit>
    std::string edited(const char* input, Edit edit) {
        // A full PATH_BUFFER_SIZE buffer gives edits that lengthen the path the room a real caller
        // would have.
        char buffer[PATH_BUFFER_SIZE];
        strcpy(buffer, input);
        edit(buffer);
        return buffer;
    }

    CCollation c;
    ShiftJisCollation sjis;
};

// A '/' is added only when the path does not already end in one; the return points at the new
// terminator and room receives the bytes left, e.g. "a" to "a/" in 16 bytes leaves 14.
TEST_F(PathEditors, AppendPathSeparatorEndsThePathWithOneSlash) {
    const EditCase cases[] = {{"a", "a/"}, {"a/", "a/"}, {"", "/"}, {"/", "/"}, {"a/b", "a/b/"}};
    for (const EditCase& tc : cases) {
        char buffer[16];
        strcpy(buffer, tc.input);
        unsigned room = 99;
        char* end = AppendPathSeparator(c.collation, buffer, sizeof buffer, &room);
        EXPECT_STREQ(buffer, tc.expected) << tc.input;
        EXPECT_EQ(end, buffer + strlen(tc.expected)) << tc.input;
        EXPECT_EQ(room, sizeof buffer - strlen(tc.expected)) << tc.input;
    }
    char buffer[8] = "x";
    // A null room pointer is accepted.
    EXPECT_EQ(AppendPathSeparator(c.collation, buffer, sizeof buffer, nullptr), buffer + 2);
}

TEST_F(PathEditors, AppendPathSeparatorRefusesAPathThatFillsItsBuffer) {
    char full[4] = "abc";
    unsigned room = 99;
    errno = 0;
    // "abc" fills all 4 bytes, so there is no room for a slash: nullptr, ENAMETOOLONG, the path
    // unchanged and room set to 0.
    EXPECT_EQ(AppendPathSeparator(c.collation, full, sizeof full, &room), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(full, "abc");
    EXPECT_EQ(room, 0u);

    char ends_with_slash[4] = "ab/";
    // "ab/" already ends in a slash, so the full buffer is no obstacle and room is 1.
    EXPECT_EQ(AppendPathSeparator(c.collation, ends_with_slash, sizeof ends_with_slash, &room), ends_with_slash + 3);
    EXPECT_STREQ(ends_with_slash, "ab/");
    EXPECT_EQ(room, 1u);
}

TEST_F(PathEditors, AppendPathSeparatorSeesATrailSlashAsPartOfItsCharacter) {
    char buffer[8] = "a\x95/";
    // Under Shift_JIS, 0x95 starts a two-byte character, so the '/' after it is a trail byte and a
    // real slash is appended; the C collation sees a slash and leaves the path alone.
    EXPECT_NE(AppendPathSeparator(sjis.collation, buffer, sizeof buffer, nullptr), nullptr);
    EXPECT_STREQ(buffer, "a\x95//");
    strcpy(buffer, "a\x95/");
    AppendPathSeparator(c.collation, buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "a\x95/");
}

TEST_F(PathEditors, GetFilenameCopiesTheNamePart) {
    // The name is the text after the last real slash, empty after a trailing slash; in the last
    // case the '/' is a trail byte, so "\x95/" is the whole name.
    const EditCase names[] = {{"a/b/c.txt", "c.txt"}, {"c", "c"}, {"a/", ""}, {"/x.y/z", "z"}, {"a/\x95/", "\x95/"}};
    for (const EditCase& tc : names) {
        char out[32];
        EXPECT_EQ(GetFilename(sjis.collation, tc.input, out, sizeof out), out) << tc.input;
        EXPECT_STREQ(out, tc.expected) << tc.input;
    }
    const EditCase stems[] = {
        {"a/b/c.tar.gz", "c.tar"}, {".profile", ""}, {"a.d/b", "b"}, {"x", "x"}, {"d/n\x95.", "n\x95."}};
    for (const EditCase& tc : stems) {
        char out[32];
        EXPECT_EQ(GetFilenameNoExtension(sjis.collation, tc.input, out, sizeof out), out) << tc.input;
        EXPECT_STREQ(out, tc.expected) << tc.input;
    }
}

TEST_F(PathEditors, GetFilenameRefusesANameThatDoesNotFit) {
    char out[3] = "zz";
    errno = 0;
    // A 3-byte out cannot hold "abc" and its terminator, so the call fails with ENAMETOOLONG and
    // empties out; exactly 4 bytes succeeds.
    EXPECT_EQ(GetFilename(c.collation, "dir/abc", out, sizeof out), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(out, "");

    strcpy(out, "zz");
    errno = 0;
    EXPECT_EQ(GetFilenameNoExtension(c.collation, "dir/abc.d", out, sizeof out), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(out, "");

    char exact[4];
    EXPECT_EQ(GetFilename(c.collation, "dir/abc", exact, sizeof exact), exact);
    EXPECT_STREQ(exact, "abc");
}

TEST_F(PathEditors, RemoveFilenameKeepsTheLastSlash) {
    // The path is cut just after its last real slash and the argument returned; with no real
    // slash, as when '/' only trails 0x95, the result is empty.
    const EditCase cases[] = {{"a/b/c", "a/b/"}, {"c", ""}, {"/c", "/"}, {"a/", "a/"}, {"a\x95/b", ""}};
    for (const EditCase& tc : cases) {
        EXPECT_EQ(edited(tc.input, [&](char* p) { EXPECT_EQ(RemoveFilename(sjis.collation, p), p); }), tc.expected)
            << tc.input;
    }
}

TEST_F(PathEditors, AppendExtensionAddsOnlyToANameWithoutADot) {
    struct {
        const char* path;
        const char* ext;
        const char* expected;
    } const cases[] = {
        {"a/b.c", "txt", "a/b.c"}, {"a.d/b", "txt", "a.d/b.txt"}, {"a.d/b", ".txt", "a.d/b.txt"},
        {"a.d/b", "", "a.d/b."},   {"a.d/b", nullptr, "a.d/b"},   {"n\x95.", "txt", "n\x95..txt"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(edited(tc.path,
                         [&](char* p) { EXPECT_EQ(AppendExtension(sjis.collation, p, PATH_BUFFER_SIZE, tc.ext), p); }),
                  tc.expected)
            << tc.path;
    }
}

TEST_F(PathEditors, ReplaceExtensionCutsAtTheLastDotOfTheName) {
    struct {
        const char* path;
        const char* ext;
        const char* expected;
    } const cases[] = {
        {"f.tar.gz", "zip", "f.tar.zip"}, {"f.tar.gz", nullptr, "f.tar"},      {"f.tar.gz", ".zip", "f.tar.zip"},
        {"noext", "c", "noext.c"},        {"d.x/noext", nullptr, "d.x/noext"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(
            edited(tc.path, [&](char* p) { EXPECT_EQ(ReplaceExtension(c.collation, p, PATH_BUFFER_SIZE, tc.ext), p); }),
            tc.expected)
            << tc.path;
    }
}

TEST_F(PathEditors, ExtensionEditsThatDoNotFitLeaveThePathAsItWas) {
    // "a.d/b" fills its 6 bytes and ".x" needs two more, so the call fails and the path is left as
    // it was.
    char path[6] = "a.d/b";
    errno = 0;
    EXPECT_EQ(AppendExtension(c.collation, path, sizeof path, "x"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(path, "a.d/b");

    char archive[9] = "f.tar.gz";
    errno = 0;
    // "f.tar.longer" needs 13 bytes against 9, so it fails untouched; ".xz" is as long as ".gz"
    // and fits.
    EXPECT_EQ(ReplaceExtension(c.collation, archive, sizeof archive, "longer"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(archive, "f.tar.gz");
    EXPECT_EQ(ReplaceExtension(c.collation, archive, sizeof archive, "xz"), archive);
    EXPECT_STREQ(archive, "f.tar.xz");
}

TEST_F(PathEditors, RemoveTrailingSlashRemovesOneSlashButNeverTheFirst) {
    // At most one trailing slash is removed, and never the path's first slash: "a/" and "/" stay,
    // "/a/" loses its slash, "a/b//" loses one.
    const EditCase cases[] = {{"/", "/"},     {"a/", "a/"}, {"/a/", "/a"},         {"a/b//", "a/b/"},
                              {"a/b", "a/b"}, {"", ""},     {"/a\x95/", "/a\x95/"}};
    for (const EditCase& tc : cases) {
        EXPECT_EQ(edited(tc.input, [&](char* p) { RemoveTrailingSlash(sjis.collation, p); }), tc.expected) << tc.input;
    }
    // Under the C collation the byte after 0x95 is a real slash and is removed, unlike under
    // Shift_JIS.
    EXPECT_EQ(edited("/a\x95/", [&](char* p) { RemoveTrailingSlash(c.collation, p); }), "/a\x95");
}

TEST_F(PathEditors, RemoveTrailingBackslashKeepsARootLikeBackslash) {
    // The same rule for backslashes: the only backslash in "C:\\", "\\" and "a/\\" stays, later
    // trailing ones go, and a 0x5C trailing 0x95 is kept under Shift_JIS but removed under C.
    const EditCase cases[] = {{"dir\\sub\\", "dir\\sub"},
                              {"C:\\", "C:\\"},
                              {"\\", "\\"},
                              {"a/\\", "a/\\"},
                              {"a\\b\\c\\", "a\\b\\c"},
                              {"abc", "abc"},
                              {"dir\\\x95\x5C", "dir\\\x95\x5C"}};
    for (const EditCase& tc : cases) {
        EXPECT_EQ(edited(tc.input, [&](char* p) { RemoveTrailingBackslash(sjis.collation, p); }), tc.expected)
            << tc.input;
    }
    EXPECT_EQ(edited("dir\\\x95\x5C", [&](char* p) { RemoveTrailingBackslash(c.collation, p); }), "dir\\\x95");
}

TEST_F(PathEditors, RemoveQuotesDeletesEveryDoubleQuote) {
    // Every '"' is deleted wherever it stands, including adjacent pairs.
    const EditCase cases[] = {{"\"a b\"\"c\"", "a bc"}, {"", ""}, {"\"\"", ""}, {"plain", "plain"}};
    for (const EditCase& tc : cases) {
        EXPECT_EQ(edited(tc.input, [](char* p) { RemoveQuotes(p); }), tc.expected) << tc.input;
    }
}

}  // namespace
