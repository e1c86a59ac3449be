// Numbered and ".old" versions of a file: the names, the first free number,
// rotation, and that no backup is lost to a move that cannot happen.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "files/fileutil_version.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// The number is appended in decimal after a dot; an empty base gives just ".7".
TEST(MakeVersionedName, AppendsADotAndTheNumber) {
    struct Case {
        const char* base;
        long n;
        const char* expected;
    };
    const Case cases[] = {{"f", 1, "f.1"}, {"/var/x/app.log", 1000, "/var/x/app.log.1000"}, {"", 7, ".7"}};
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(MakeVersionedName(out, sizeof out, c.base, c.n), 1u) << c.base;
        EXPECT_STREQ(out, c.expected);
    }
}

// The NUL counts, so a 6-byte buffer is refused with ENAMETOOLONG and left empty, while a 7-byte
// one receives "abc.12" and returns 1.
TEST(MakeVersionedName, ANameThatDoesNotFitGivesNothing) {
    char out[6];
    EXPECT_EQ(MakeVersionedName(out, sizeof out, "abc", 12), 0u) << "\"abc.12\" needs 7 bytes";
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);
    char fits[7];
    EXPECT_EQ(MakeVersionedName(fits, sizeof fits, "abc", 12), 1u);
    EXPECT_STREQ(fits, "abc.12");
}

// lstat of a name ending in ".1" fails with EIO; every other name is looked at.
int lstat_of_first_version_fails_eio(const char* path, struct stat* status) {
    const std::string name = path;
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, ".1") == 0) {
        errno = EIO;
        return -1;
    }
    return ::lstat(path, status);
}

// f, and f.1 ... f.count holding "1" ... "count".
std::string make_versions(const TempDir& dir, int count) {
    const std::string file = dir.write_file("f", "current");
    for (int n = 1; n <= count; ++n) {
        dir.write_file("f." + std::to_string(n), std::to_string(n));
    }
    return file;
}

// With f.1 present and max 5, the first missing number, 2, receives the file, and f.1 is
// untouched.
TEST(RenameVersionedFile, TheFirstFreeNumberReceivesTheFile) {
    TempDir dir;
    std::string file = make_versions(dir, 1);
    ASSERT_EQ(RenameVersionedFile(file.data(), 5), 1u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(file + ".1"), "1");
    EXPECT_EQ(read_file(file + ".2"), "current");
}

// A max of -1 selects the single ".old" name, which is replaced rather than treated as taken.
TEST(RenameVersionedFile, MaxMinusOneReplacesAnExistingOld) {
    TempDir dir;
    std::string file = dir.write_file("f", "current");
    dir.write_file("f.old", "previous");
    ASSERT_EQ(RenameVersionedFile(file.data(), -1), 1u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(file + ".old"), "current");
}

// f does not exist, so the call fails with ENOENT, and the f.old already there is neither removed
// nor overwritten.
TEST(RenameVersionedFile, AnOldVersionSurvivesAMoveThatFails) {
    TempDir dir;
    std::string file = dir.file("f");
    dir.write_file("f.old", "previous");
    errno = 0;
    EXPECT_EQ(RenameVersionedFile(file.data(), -1), 0u);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read_file(file + ".old"), "previous");
}

// With f.1 to f.3 taken and max 3, each version moves down one place: the content of f.1 is
// dropped, 2 and 3 shift to .1 and .2, the file becomes .3, and no .4 appears.
TEST(RenameVersionedFile, WhenAllAreTakenMaxRotatesTheVersions) {
    TempDir dir;
    std::string file = make_versions(dir, 3);
    ASSERT_EQ(RenameVersionedFile(file.data(), 3), 1u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(file + ".1"), "2");
    EXPECT_EQ(read_file(file + ".2"), "3");
    EXPECT_EQ(read_file(file + ".3"), "current");
    EXPECT_FALSE(fs::exists(file + ".4"));
}

// No rotation starts when the file is missing: ENOENT, and all three versions keep their contents.
TEST(RenameVersionedFile, RotationOfAMissingFileMovesNothing) {
    TempDir dir;
    std::string file = make_versions(dir, 3);
    fs::remove(file);
    errno = 0;
    EXPECT_EQ(RenameVersionedFile(file.data(), 3), 0u);
    EXPECT_EQ(errno, ENOENT);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(read_file(file + "." + std::to_string(n)), std::to_string(n));
    }
}

// With f.1 through f.1000 taken, max 0 gives EEXIST rather than going on to f.1001, and f is not
// moved.
TEST(RenameVersionedFile, MaxZeroWithAThousandVersionsGives0AndLeavesTheFile) {
    TempDir dir;
    std::string file = make_versions(dir, 1000);
    errno = 0;
    EXPECT_EQ(RenameVersionedFile(file.data(), 0), 0u);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(file), "current");
    EXPECT_EQ(read_file(file + ".1000"), "1000");
    EXPECT_FALSE(fs::exists(file + ".1001"));
}

// A dangling link at f.1 still counts as taken, so the link stays and the file goes to f.2.
TEST(RenameVersionedFile, ADanglingLinkTakesItsName) {
    TempDir dir;
    std::string file = dir.write_file("f", "current");
    fs::create_symlink(dir.file("nowhere"), file + ".1");
    ASSERT_EQ(RenameVersionedFile(file.data(), 5), 1u);
    EXPECT_TRUE(fs::is_symlink(file + ".1"));
    EXPECT_EQ(read_file(file + ".2"), "current");
}

// f.1 is made unreadable to the unprivileged child; its name still counts as taken, so the file
// goes to f.2 and the secret is left as it was.
TEST(RenameVersionedFile, AFileTheCallerMayNotReadTakesItsName) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::string file = dir.write_file("f", "current");
    const std::string secret = dir.write_file("f.1", "secret");
    NoAccess unreadable({secret});
    ChildResult child = run_in_child([&] {
        if (!become_unprivileged()) return 2;
        return RenameVersionedFile(file.data(), 5) == 1 ? 0 : 1;
    });
    // Access is given back before any assertion, so an ASSERT that returns early cannot leave f.1
    // unreadable.
    unreadable.restore();
    ASSERT_TRUE(child.exited_with(0)) << child.exit_code;
    EXPECT_EQ(read_file(secret), "secret");
    EXPECT_EQ(read_file(file + ".2"), "current");
}

// An lstat failure other than "not found" is not read as a free name: the call fails with EIO and
// nothing moves.
TEST(RenameVersionedFile, ANameThatCannotBeLookedAtFailsAndKeepsBothFiles) {
    TempDir dir;
    std::string file = make_versions(dir, 1);
    ScopedOverride failing_lstat(posix_syscalls.lstat, &lstat_of_first_version_fails_eio);
    errno = 0;
    EXPECT_EQ(RenameVersionedFile(file.data(), 5), 0u);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(read_file(file), "current");
    EXPECT_EQ(read_file(file + ".1"), "1");
    EXPECT_FALSE(fs::exists(file + ".2"));
}

TEST(RenameVersionedFile, ANameThatDoesNotFitMovesNothing) {
    TempDir dir;
    // The path is 1021 bytes, and ".old" or ".100" adds 4 more to make 1025, past 1023. The file
    // does not exist, yet the error is ENAMETOOLONG, so the length is checked before the file is.
    std::string file = dir.path() + "/" + std::string(1020 - dir.path().size(), 'f');
    errno = 0;
    EXPECT_EQ(RenameVersionedFile(file.data(), -1), 0u) << "\".old\" takes the name past 1023 bytes";
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(RenameVersionedFile(file.data(), 100), 0u) << "\".100\" does not fit either";
    EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
