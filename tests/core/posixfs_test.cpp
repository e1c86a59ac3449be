// The directory and file-system wrappers: retries, close-on-exec, the end of a
// directory, and that links are not followed when the caller says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/posix/posixfs.h"
#include "core/posix/posixsyscalls.h"
#include "support/temp_dir.h"

namespace {

// Number of EINTR failures rmdir_interrupted_first still has to give before it lets the real rmdir
// run; the test sets it before installing the fake.
int rmdir_interruptions_left = 0;

int rmdir_interrupted_first(const char* path) {
    if (rmdir_interruptions_left > 0) {
        --rmdir_interruptions_left;
        errno = EINTR;
        return -1;
    }
    return ::rmdir(path);
}

TEST(PosixFs, AnInterruptedRemovalIsRetried) {
    TempDir dir;
    const std::string sub = dir.make_dir("sub");
    rmdir_interruptions_left = 2;
    ScopedOverride interrupted(posix_syscalls.rmdir, &rmdir_interrupted_first);
    // With two interruptions queued the wrapper must call the seam three times: two EINTR
    // failures, then the real rmdir that returns 0 and leaves the counter at 0.
    EXPECT_EQ(_posix_rmdir(sub.c_str()), 0);
    EXPECT_EQ(rmdir_interruptions_left, 0);
    EXPECT_FALSE(std::filesystem::exists(sub));
}

TEST(PosixFs, OpenatMarksTheDescriptorCloseOnExecAndCanRefuseLinks) {
    TempDir dir;
    dir.write_file("sub/file", "x");
    std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("link"));
    // No O_CLOEXEC is passed here, so the FD_CLOEXEC check below shows the wrapper adds the mark
    // itself.
    const int parent = _posix_openat(AT_FDCWD, dir.path().c_str(), O_RDONLY | O_DIRECTORY, 0);
    ASSERT_NE(parent, -1);
    EXPECT_EQ(fcntl(parent, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    errno = 0;
    // link points at a directory, so only the refusal to follow it can make this open fail; the
    // expected errno is ENOTDIR.
    EXPECT_EQ(_posix_openat(parent, "link", O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0), -1);
    EXPECT_EQ(errno, ENOTDIR);
    a_posix_statbuf status;
    ASSERT_EQ(_posix_fstatat(parent, "link", &status, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(S_ISLNK(status.mode));
    close(parent);
}

TEST(PosixFs, ReadingPastTheLastEntryGivesNullWithErrnoZero) {
    TempDir dir;
    dir.write_file("only", "x");
    const int fd = _posix_openat(AT_FDCWD, dir.path().c_str(), O_RDONLY | O_DIRECTORY, 0);
    DIR* stream = _posix_fdopendir(fd);
    ASSERT_NE(stream, nullptr);
    bool saw_only = false;
    while (const struct dirent* entry = _posix_readdir(stream)) {
        saw_only = saw_only || std::strcmp(entry->d_name, "only") == 0;
    }
    // The loop ends on the null return; zero here marks that null as the end of the stream, not a
    // failed read.
    EXPECT_EQ(errno, 0);
    EXPECT_TRUE(saw_only);
    EXPECT_EQ(_posix_closedir(stream), 0);
}

TEST(PosixFs, ReadlinkatReadsTheHeldLinkItselfAndRefusesATargetThatDoesNotFit) {
    TempDir dir;
    ASSERT_EQ(symlink("../elsewhere/target", dir.file("link").c_str()), 0);
    // O_PATH with O_NOFOLLOW yields a descriptor for the link itself, and the empty name below
    // makes readlinkat act on that descriptor.
    const int link = _posix_openat(AT_FDCWD, dir.file("link").c_str(), O_PATH | O_NOFOLLOW, 0);
    ASSERT_NE(link, -1);
    char target[32];
    // The target has 19 characters; with room for 32 the wrapper returns 19 and ends the text with
    // a terminator, as EXPECT_STREQ needs.
    EXPECT_EQ(_posix_readlinkat(link, "", target, sizeof target), 19);
    EXPECT_STREQ(target, "../elsewhere/target");
    char short_room[19];
    errno = 0;
    // Nineteen bytes hold the target but not its terminator, so the call is refused rather than
    // cut short.
    EXPECT_EQ(_posix_readlinkat(link, "", short_room, sizeof short_room), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    EXPECT_EQ(_posix_readlinkat(link, "", short_room, 0), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    close(link);
}

TEST(PosixFs, LinkCountOfTheStatRecordCountsEveryName) {
    TempDir dir;
    const std::string first = dir.write_file("first", "x");
    a_posix_statbuf status;
    ASSERT_EQ(_posix_fstatat(AT_FDCWD, first.c_str(), &status, 0), 0);
    EXPECT_EQ(status.link_count, 1u);
    ASSERT_EQ(link(first.c_str(), dir.file("second").c_str()), 0);
    ASSERT_EQ(_posix_fstatat(AT_FDCWD, first.c_str(), &status, 0), 0);
    // A second name made by link raises the count of the same file from 1 to 2.
    EXPECT_EQ(status.link_count, 2u);
}

}  // namespace
