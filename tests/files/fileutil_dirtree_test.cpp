// Creating a directory with its parents, and deleting a directory tree without
// ever leaving it through a symbolic link.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "files/fileutil_dirtree.h"
#include "support/temp_dir.h"
#include "support/umask_guard.h"

namespace fs = std::filesystem;

namespace {

// The trailing slash is accepted, and a second call on the tree that now exists still succeeds.
TEST(CreateDirectoryTree, CreatesEveryMissingParent) {
    TempDir dir;
    std::string path = dir.path() + "/x/y/z/";
    ASSERT_TRUE(CreateDirectoryTree(path.data(), 0777, nullptr));
    EXPECT_TRUE(fs::is_directory(dir.file("x/y/z")));
    EXPECT_TRUE(CreateDirectoryTree(path.data(), 0777, nullptr)) << "an existing directory is fine";
}

// With umask 027 and mode 0775, each level ends as 0775 & ~027 = 0750, the intermediate parent
// included.
TEST(CreateDirectoryTree, EveryLevelGetsTheModeLessTheUmask) {
    TempDir dir;
    UmaskGuard mask(027);
    std::string path = dir.path() + "/a/b";
    ASSERT_TRUE(CreateDirectoryTree(path.data(), 0775, nullptr));
    for (const char* level : {"a", "a/b"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.file(level).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0750u) << level;
    }
}

// A regular file as the target and a regular file as an intermediate component both give ENOTDIR,
// and the file itself is left unchanged.
TEST(CreateDirectoryTree, SomethingElseInTheWayGivesFalse) {
    TempDir dir;
    const std::string file = dir.write_file("file", "x");
    struct Case {
        std::string path;
        int expected_errno;
    };
    const Case cases[] = {{file, ENOTDIR}, {file + "/below/deeper", ENOTDIR}};
    for (const Case& c : cases) {
        std::string path = c.path;
        errno = 0;
        EXPECT_FALSE(CreateDirectoryTree(path.data(), 0777, nullptr)) << c.path;
        EXPECT_EQ(errno, c.expected_errno) << c.path;
    }
    EXPECT_EQ(read_file(file), "x");
}

// One 1030-byte component makes the path longer than the function accepts, which it reports with
// ENAMETOOLONG.
TEST(CreateDirectoryTree, APathThatDoesNotFitGivesFalse) {
    TempDir dir;
    std::string path = dir.path() + "/" + std::string(1030, 'd');
    errno = 0;
    EXPECT_FALSE(CreateDirectoryTree(path.data(), 0777, nullptr));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

// A directory holding a dot entry is kept together with that entry while its other files go; sub
// has no hidden entry, so it is removed whole, deeper levels included.
TEST(CleanupDirectory, RemovesEverythingButHiddenEntriesAndTheDirectoriesHoldingThem) {
    TempDir dir;
    const std::string tree = dir.make_dir("tree");
    dir.write_file("tree/a.txt", "a");
    dir.write_file("tree/sub/b.txt", "b");
    dir.write_file("tree/sub/deeper/c.txt", "c");
    dir.write_file("tree/kept/.keep", "");
    dir.write_file("tree/kept/d.txt", "d");
    std::string path = tree;
    EXPECT_TRUE(CleanupDirectory(path.data()));
    EXPECT_TRUE(fs::exists(dir.file("tree/kept/.keep")));
    for (const char* gone : {"tree/a.txt", "tree/sub", "tree/kept/d.txt"}) {
        EXPECT_FALSE(fs::exists(dir.file(gone))) << gone;
    }
}

// When the tree holds no hidden entry, the directory named is itself removed; the trailing slash
// on the path is accepted.
TEST(CleanupDirectory, RemovesTheDirectoryItself) {
    TempDir dir;
    dir.write_file("tree/sub/b.txt", "b");
    std::string path = dir.file("tree/");
    EXPECT_TRUE(CleanupDirectory(path.data()));
    EXPECT_FALSE(fs::exists(dir.file("tree")));
}

// Links inside the tree, one to a directory and one to a file, are removed as entries; nothing is
// deleted through them, so both files outside survive.
TEST(CleanupDirectory, ALinkToAFolderOutsideIsRemovedAndTheFolderLeftIntact) {
    TempDir dir;
    const std::string outside = dir.write_file("outside/precious.txt", "keep me");
    dir.write_file("outside/sub/also.txt", "and me");
    dir.make_dir("tree");
    fs::create_directory_symlink(dir.file("outside"), dir.file("tree/link"));
    fs::create_symlink(outside, dir.file("tree/file-link"));
    std::string path = dir.file("tree");
    EXPECT_TRUE(CleanupDirectory(path.data()));
    EXPECT_FALSE(fs::exists(dir.file("tree")));
    EXPECT_EQ(read_file(outside), "keep me");
    EXPECT_EQ(read_file(dir.file("outside/sub/also.txt")), "and me");
}

// A link given as the top directory counts as nothing to do: the answer is true, and both the link
// and its target stay.
TEST(CleanupDirectory, ALinkGivenAsTheDirectoryIsLeftAlone) {
    TempDir dir;
    const std::string outside = dir.write_file("outside/precious.txt", "keep me");
    fs::create_directory_symlink(dir.file("outside"), dir.file("link"));
    std::string path = dir.file("link");
    EXPECT_TRUE(CleanupDirectory(path.data()));
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_EQ(read_file(outside), "keep me");
}

// A path that does not exist and a path to a regular file both answer true and remove nothing.
TEST(CleanupDirectory, AMissingDirectoryOrAFileIsNothingToDo) {
    TempDir dir;
    const std::string file = dir.write_file("file", "x");
    std::string missing = dir.file("missing");
    std::string not_a_directory = file;
    EXPECT_TRUE(CleanupDirectory(missing.data()));
    EXPECT_TRUE(CleanupDirectory(not_a_directory.data()));
    EXPECT_EQ(read_file(file), "x");
}

// An unlinkat that refuses to remove entries named "stuck".
int unlinkat_refusing_stuck(int dir_fd, const char* path, int flags) {
    // Fails with EACCES only for the exact entry name "stuck", relative to the directory
    // descriptor; every other entry goes to the real call unchanged.
    if (std::strcmp(path, "stuck") == 0) {
        errno = EACCES;
        return -1;
    }
    return ::unlinkat(dir_fd, path, flags);
}

// Although stuck stays, the walk goes on: x and the directories second and third are still
// removed, and that one failure makes the answer false.
TEST(CleanupDirectory, AnEntryThatStaysMakesTheAnswerFalseWhateverCameAfter) {
    TempDir dir;
    for (const char* name : {"tree/first/stuck", "tree/first/x", "tree/second/y", "tree/third/z"}) {
        dir.write_file(name, "x");
    }
    std::string path = dir.file("tree");
    {
        // The override lives only in this block, so the checks after it use the real unlinkat.
        ScopedOverride refusing(posix_syscalls.unlinkat, &unlinkat_refusing_stuck);
        EXPECT_FALSE(CleanupDirectory(path.data()));
    }
    EXPECT_TRUE(fs::exists(dir.file("tree/first/stuck")));
    for (const char* gone : {"tree/first/x", "tree/second", "tree/third"}) {
        EXPECT_FALSE(fs::exists(dir.file(gone))) << gone;
    }
}

// Components of 200 bytes are added until the path reaches at least 1023 bytes; that deep branch
// is left in place and makes the answer false, while shallow.txt beside it is still removed.
TEST(CleanupDirectory, APathOfTheTreeLongerThan1023BytesIsLeftAloneAndTheAnswerIsFalse) {
    TempDir dir;
    const std::string component(200, 'c');
    std::string deep = dir.file("tree");
    while (deep.size() < 1023)
        deep += "/" + component;
    fs::create_directories(deep);
    dir.write_file("tree/shallow.txt", "x");
    std::string path = dir.file("tree");
    EXPECT_FALSE(CleanupDirectory(path.data()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(fs::exists(dir.file("tree/shallow.txt")));
}

TEST(CleanupDirectory, ADirectoryThatDoesNotFitGivesFalse) {
    // Nothing is created; the 1030-byte name alone fails with ENAMETOOLONG.
    std::string path = "/tmp/" + std::string(1030, 'd');
    errno = 0;
    EXPECT_FALSE(CleanupDirectory(path.data()));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
