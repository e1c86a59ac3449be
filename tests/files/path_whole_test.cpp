// Whole paths: cleaned and canonical absolute forms, containment, qualification
// and the readability test.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/buffer_sizes.h"
#include "files/fileutil.h"
#include "path_test_fixtures.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

// Returns the cleaned path as text, or "<NULL>" when SanitizePath fails, so a failure shows as a
// readable mismatch; on success the call must hand back the caller's own buffer.
std::string sanitized(const char* path) {
    char out[PATH_BUFFER_SIZE];
    const char* result = SanitizePath(out, sizeof out, path);
    EXPECT_EQ(result, out) << path;
    return result ? out : "<NULL>";
}

// A chain of directories under root whose full path is longer than length bytes.
std::string make_deep_directory(const TempDir& root, size_t length) {
    // Appends 200-byte components until root, "/" and the chain together pass length: with a
    // 20-byte root and length 400, one component gives 221 and two give 422, so the loop stops
    // there and the path made is longer than length.
    const std::string component(200, 'd');
    std::string relative = component;
    while (root.path().size() + 1 + relative.size() <= length) {
        relative += "/" + component;
    }
    return root.make_dir(relative);
}

TEST(SanitizePath, RemovesDotStepsParentStepsAndEmptyComponents) {
    TempDir root;
    ScopedWorkingDirectory cwd(root.make_dir("home/u"));
    // here is the working directory as getcwd spells it, the prefix SanitizePath gives relative
    // inputs, and that spelling may differ from root.path().
    const std::string here = cwd.path();
    struct {
        const char* path;
        std::string expected;
    } const cases[] = {
        {"x/../y", here + "/y"},   {"/a//./b", "/a/b"},        {"/a/b/..", "/a/"},     {"", here + "/"},
        {"/", here + "/"},         {".", here + "/"},          {"./x/", here + "/x/"}, {"/..", "/"},
        {"/a/./b/../c/", "/a/c/"}, {"/a/.x/..y", "/a/.x/..y"}, {"/a/...", "/a/..."},   {"/a\x95/b", "/a\x95/b"},
    };
    // Relative inputs, the empty string, "." and a lone "/" all expand against the working
    // directory. "/.." stops at "/", and a final "/" or ".." leaves a trailing slash. Names such
    // as ".x", "..y" and "..." are kept, and a 0x95 byte passes through unchanged, since no
    // collation is involved.
    for (const auto& tc : cases) {
        EXPECT_EQ(sanitized(tc.path), tc.expected) << tc.path;
    }
}

TEST(SanitizePath, AtTheRootAParentStepRemovesNothing) {
    // At "/" a parent step has nothing to remove, so ".." and "../../a" stay anchored at the root
    // rather than failing.
    ScopedWorkingDirectory cwd("/");
    EXPECT_EQ(sanitized("x"), "/x");
    EXPECT_EQ(sanitized(".."), "/");
    EXPECT_EQ(sanitized("../../a"), "/a");
}

TEST(SanitizePath, AResultThatDoesNotFitIsRefusedNotCut) {
    char out[8];
    // "/abcdef" is 7 characters plus the NUL, exactly the 8 bytes of out, so it is the longest
    // result accepted.
    EXPECT_EQ(SanitizePath(out, sizeof out, "/abcdef"), out);
    EXPECT_STREQ(out, "/abcdef");
    // Each input cleans to 8 characters, one more than fits; for "/x/../abcdefg" it is the cleaned
    // form that is measured. out is reset to "junk" first so the test sees that a failure empties
    // it rather than leaving a prefix.
    for (const char* too_long : {"/abcdefg", "/abcdef/", "/x/../abcdefg"}) {
        strcpy(out, "junk");
        errno = 0;
        EXPECT_EQ(SanitizePath(out, sizeof out, too_long), nullptr) << too_long;
        EXPECT_EQ(errno, ENAMETOOLONG) << too_long;
        EXPECT_STREQ(out, "") << too_long;
    }
    TempDir root;
    ScopedWorkingDirectory cwd(root.path());
    // The relative "x" gets the temporary working directory as its prefix, which the test expects
    // to need more than 16 bytes, so the refusal comes from the expanded length.
    char small[16];
    errno = 0;
    EXPECT_EQ(SanitizePath(small, sizeof small, "x"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(small, "");
}

TEST(SanitizePath, AnUnreadableWorkingDirectoryGivesNull) {
    TempDir root;
    const std::string gone = root.make_dir("gone");
    // The child makes its own working directory vanish so that getcwd cannot answer, and the test
    // process keeps its directory. Codes 2, 1 and 3 separate a failed setup, a relative path that
    // did not fail with ENOENT, and an absolute path that still needed the working directory.
    ChildResult child = run_in_child([&] {
        if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) {
            return 2;
        }
        char out[PATH_BUFFER_SIZE];
        errno = 0;
        if (SanitizePath(out, sizeof out, "x") != nullptr || errno != ENOENT) {
            return 1;
        }
        return SanitizePath(out, sizeof out, "/abs/x") != nullptr && strcmp(out, "/abs/x") == 0 ? 0 : 3;
    });
    EXPECT_TRUE(child.exited_with(0)) << child.exit_code << child.err;
}

TEST(CanonicalizePath, ResolvesLinksAndStepsInPlace) {
    TempDir root;
    root.make_dir("a/b");
    ASSERT_EQ(symlink((root.path() + "/a").c_str(), root.file("link").c_str()), 0);
    char resolved_root[PATH_MAX];
    // The expected prefix is the resolved root, because CanonicalizePath also resolves any link
    // above the temporary directory.
    ASSERT_NE(realpath(root.path().c_str(), resolved_root), nullptr);

    char path[PATH_BUFFER_SIZE];
    // The link, the "../b" step and the final slash must all be resolved, and the result is
    // written back into the same buffer.
    strcpy(path, (root.path() + "/link/b/../b/").c_str());
    EXPECT_EQ(CanonicalizePath(path, sizeof path), path);
    EXPECT_EQ(std::string(path), std::string(resolved_root) + "/a/b");
}

TEST(CanonicalizePath, FailureLeavesThePathUnchanged) {
    TempDir root;
    const std::string missing = root.path() + "/missing/x";
    char path[PATH_BUFFER_SIZE];
    strcpy(path, missing.c_str());
    errno = 0;
    // On failure the buffer still holds the input, so the caller can still report the path it
    // asked for.
    EXPECT_EQ(CanonicalizePath(path, sizeof path), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::string(path), missing);
}

TEST(CanonicalizePath, AResultLongerThanTheBufferIsRefusedNotCut) {
    TempDir root;
    // The resolved path is longer than PATH_BUFFER_SIZE, and the call is refused with ENAMETOOLONG
    // even though the caller's buffer has PATH_MAX bytes; the input stays in place.
    const std::string deep = make_deep_directory(root, PATH_BUFFER_SIZE);
    std::vector<char> path(PATH_MAX);
    strcpy(path.data(), deep.c_str());
    errno = 0;
    EXPECT_EQ(CanonicalizePath(path.data(), static_cast<unsigned>(path.size())), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(std::string(path.data()), deep);

    root.make_dir("s");
    ScopedWorkingDirectory cwd(root.path());
    const size_t resolved_length = cwd.path().size() + 2;  // "<root>/s"
    // A buffer of exactly resolved_length bytes has no room for the NUL. With a working directory
    // "/tmp/r", the result "/tmp/r/s" is 8 characters, so 8 bytes fail and 9 succeed.
    std::vector<char> tight(resolved_length);
    strcpy(tight.data(), "s");
    errno = 0;
    EXPECT_EQ(CanonicalizePath(tight.data(), static_cast<unsigned>(tight.size())), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(tight.data(), "s");

    std::vector<char> exact(resolved_length + 1);
    strcpy(exact.data(), "s");
    EXPECT_EQ(CanonicalizePath(exact.data(), static_cast<unsigned>(exact.size())), exact.data());
    EXPECT_EQ(std::string(exact.data()), cwd.path() + "/s");
}

TEST(IsRelativeToParent, JudgesWhetherAPathStaysInsideItsStart) {
    struct {
        const char* path;
        unsigned allow_parent;
        unsigned expected;
    } const cases[] = {
        {"", 0, 1},          {"", 1, 1},        {"a/b", 0, 1},   {"./a", 0, 1},     {"a/./b", 1, 1},
        {"a/../b", 1, 1},    {"a/../b", 0, 0},  {"../a", 0, 0},  {"../a", 1, 0},    {"a/../..", 1, 0},
        {"a/b/../..", 1, 1}, {"x../y", 1, 0},   {"x../y", 0, 0}, {"a/..", 1, 1},    {"a/..", 0, 0},
        {"..", 1, 0},        {"a./../b", 1, 0}, {".../x", 0, 1}, {"a//../b", 1, 1}, {"/a/../b", 1, 1},
    };
    CCollation c;
    // Without allow_parent any ".." fails. With it, ".." passes only while it climbs no higher
    // than the start: "a/b/../.." passes, "a/../.." fails. A component ending in "..", such as
    // "x..", fails either way, "..." is an ordinary name, and a leading "/" or an empty component
    // does not make a path fail.
    for (const auto& tc : cases) {
        EXPECT_EQ(IsRelativeToParent(c.collation, tc.path, tc.allow_parent), tc.expected)
            << tc.path << " allow_parent " << tc.allow_parent;
    }
}

TEST(IsRelativeToParent, DotsInsideAMultibyteCharacterAreNotAParentStep) {
    ShiftJisCollation sjis;
    CCollation c;
    // Under Shift_JIS the 0x95 takes the following '.' as its trail byte, so "\x95.." holds no
    // parent step; under C the same bytes end in ".." and fail. In the third check the two 0x95
    // bytes form one character, leaving the '/' a separator, so the two parent steps climb above
    // the start.
    EXPECT_EQ(IsRelativeToParent(sjis.collation, "\x95../x", 0), 1u);
    EXPECT_EQ(IsRelativeToParent(c.collation, "\x95../x", 0), 0u);
    EXPECT_EQ(IsRelativeToParent(sjis.collation, "\x95\x95/../..", 1), 0u);
}

TEST(IsFullyQualifiedPathname, NeedsALeadingSlashAndMore) {
    // A slash alone is not enough: at least one character must follow it, and null or relative
    // input gives 0.
    EXPECT_EQ(IsFullyQualifiedPathname("/"), 0u);
    EXPECT_EQ(IsFullyQualifiedPathname("/a"), 1u);
    EXPECT_EQ(IsFullyQualifiedPathname("//"), 1u);
    EXPECT_EQ(IsFullyQualifiedPathname("a/b"), 0u);
    EXPECT_EQ(IsFullyQualifiedPathname(""), 0u);
    EXPECT_EQ(IsFullyQualifiedPathname(nullptr), 0u);
}

TEST(FileExists, AnswersWhetherTheCallerMayRead) {
    TempDir root;
    const std::string file = root.write_file("f.txt", "x");
    // A readable directory counts as existing; a name beneath a regular file and a null pointer
    // both give 0.
    EXPECT_EQ(FileExists(file.c_str()), 1u);
    EXPECT_EQ(FileExists(root.path().c_str()), 1u);
    EXPECT_EQ(FileExists(root.file("missing").c_str()), 0u);
    EXPECT_EQ(FileExists((file + "/below").c_str()), 0u);
    EXPECT_EQ(FileExists(nullptr), 0u);
}

TEST(FileExists, AFileTheCallerMayNotReadCountsAsAbsent) {
    TempDir root;
    const std::string file = root.write_file("secret", "x");
    // The directory is opened to others so that only the file's own permission can refuse the
    // read. The child drops privileges because a privileged process could read the file whatever
    // its mode.
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    const NoAccess unreadable({file});
    ChildResult child = run_in_child([&] {
        if (!become_unprivileged()) return 2;
        return FileExists(file.c_str()) == 0 ? 0 : 1;
    });
    EXPECT_TRUE(child.exited_with(0)) << child.exit_code;
}

}  // namespace
