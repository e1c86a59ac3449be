// Copying one file to another: every byte, the target's mode, exclusive
// copies, and a target that is the source itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "files/fileutil_copy.h"
#include "support/temp_dir.h"
#include "support/umask_guard.h"

namespace fs = std::filesystem;

namespace {

// Bytes that span several pages and end part-way into one, so that a lost or
// repeated block shows.
std::string several_pages_of_text() {
    // Stops at the first line that brings the text to at least 3 * 4096 + 17 = 12305 bytes, so the
    // text is over three pages and ends part-way into the fourth.
    std::string text;
    for (int line = 0; text.size() < 3 * 4096 + 17; ++line) {
        text += "line " + std::to_string(line) + " of the source\n";
    }
    return text;
}

mode_t permissions_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. st
    // starts zeroed, so a failed stat yields 0.
    return st.st_mode & 07777;
}

TEST(DoFileCopy, CopiesEveryByteIntoANewFileWithMode0644) {
    TempDir dir;
    // With a zero umask, the 0644 seen is the mode doFileCopy requests, not one narrowed by the
    // process mask.
    UmaskGuard mask(0);
    const std::string text = several_pages_of_text();
    const std::string source = dir.write_file("source", text);
    const std::string target = dir.file("target");
    ASSERT_EQ(doFileCopy(source.c_str(), target.c_str(), false), 1u);
    EXPECT_EQ(read_file(target), text);
    EXPECT_EQ(permissions_of(target), 0644u);
}

// The source is shorter than the old target, so a leftover tail would show that the target was not
// truncated.
TEST(DoFileCopy, AnExistingTargetIsReplacedWhole) {
    TempDir dir;
    const std::string source = dir.write_file("source", "short");
    const std::string target = dir.write_file("target", "a much longer text that was here before");
    ASSERT_EQ(doFileCopy(source.c_str(), target.c_str(), false), 1u);
    EXPECT_EQ(read_file(target), "short");
}

TEST(DoFileCopy, AnEmptySourceGivesAnEmptyTarget) {
    TempDir dir;
    const std::string source = dir.write_file("source", "");
    const std::string target = dir.write_file("target", "old");
    ASSERT_EQ(doFileCopy(source.c_str(), target.c_str(), false), 1u);
    EXPECT_EQ(read_file(target), "");
}

// With exclusive set, an existing target makes the copy fail with EEXIST, and the target's bytes
// must stay as they were.
TEST(DoFileCopy, ExclusiveRefusesAnExistingTargetAndLeavesItUnchanged) {
    TempDir dir;
    const std::string source = dir.write_file("source", "new");
    const std::string target = dir.write_file("target", "kept");
    errno = 0;
    EXPECT_EQ(doFileCopy(source.c_str(), target.c_str(), true), 0u);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(target), "kept");
}

// A hard link, a symbolic link and the same path all name the source's own file. Each must be
// refused with EINVAL, and the multi-page source must read back whole, so any truncation through
// the target would show.
TEST(DoFileCopy, ATargetThatIsTheSourceItselfIsRefusedAndTheSourceKeepsItsBytes) {
    struct Case {
        const char* how;
        std::string (*target_of)(const TempDir& dir, const std::string& source);
    };
    const Case cases[] = {
        {"hard link",
         [](const TempDir& dir, const std::string& source) {
             fs::create_hard_link(source, dir.file("target"));
             return dir.file("target");
         }},
        {"symbolic link",
         [](const TempDir& dir, const std::string& source) {
             fs::create_symlink(source, dir.file("target"));
             return dir.file("target");
         }},
        {"the same path", [](const TempDir&, const std::string& source) { return source; }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string text = several_pages_of_text();
        const std::string source = dir.write_file("source", text);
        const std::string target = c.target_of(dir, source);
        errno = 0;
        EXPECT_EQ(doFileCopy(source.c_str(), target.c_str(), false), 0u) << c.how;
        EXPECT_EQ(errno, EINVAL) << c.how;
        EXPECT_EQ(read_file(source), text) << c.how;
    }
}

// The target must not exist afterwards, so a source that cannot be opened may not leave a created
// target behind.
TEST(DoFileCopy, AMissingSourceGives0AndCreatesNoTarget) {
    TempDir dir;
    const std::string target = dir.file("target");
    errno = 0;
    EXPECT_EQ(doFileCopy(dir.file("missing").c_str(), target.c_str(), false), 0u);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(target));
}

// /dev/full opens but fails every write with ENOSPC, which must come back as a failure carrying
// that errno.
TEST(DoFileCopy, AFullDiskIsAFailure) {
    TempDir dir;
    const std::string source = dir.write_file("source", several_pages_of_text());
    errno = 0;
    EXPECT_EQ(doFileCopy(source.c_str(), "/dev/full", false), 0u);
    EXPECT_EQ(errno, ENOSPC);
}

// A write that takes at most 1000 bytes, and is interrupted before every other call.
int write_calls = 0;
// Odd-numbered calls fail with EINTR and even ones write at most 1000 bytes. The copy passes only
// if it retries interrupted writes and resumes short ones at the right offset.
ssize_t write_short_and_interrupted(int fd, const void* buf, size_t n) {
    if (++write_calls % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, buf, n < 1000 ? n : 1000);
}

TEST(DoFileCopy, ShortAndInterruptedWritesAreFollowedUntilEveryByteIsOut) {
    TempDir dir;
    const std::string text = several_pages_of_text();
    const std::string source = dir.write_file("source", text);
    const std::string target = dir.file("target");
    // Reset because the call count's parity decides which calls fail.
    write_calls = 0;
    {
        // ScopedOverride replaces posix_syscalls.write only for this block, which ends before the
        // target is read back.
        ScopedOverride writes(posix_syscalls.write, &write_short_and_interrupted);
        ASSERT_EQ(doFileCopy(source.c_str(), target.c_str(), false), 1u);
    }
    EXPECT_EQ(read_file(target), text);
}

// A return of 0 for a non-empty write is neither progress nor an error with errno set. The test
// expects doFileCopy to give up with EIO.
ssize_t write_accepting_nothing(int, const void*, size_t) { return 0; }

TEST(DoFileCopy, AWriteThatTakesNothingIsAFailure) {
    TempDir dir;
    const std::string source = dir.write_file("source", "bytes");
    ScopedOverride writes(posix_syscalls.write, &write_accepting_nothing);
    errno = 0;
    EXPECT_EQ(doFileCopy(source.c_str(), dir.file("target").c_str(), false), 0u);
    EXPECT_EQ(errno, EIO);
}

// A close that releases the descriptor and then reports a late write error.
int close_reporting_an_error(int fd) {
    ::close(fd);
    // The descriptor is really closed first so the test leaks none; EIO is what doFileCopy must
    // report.
    errno = EIO;
    return -1;
}

// A close error on the target counts as a failed copy, with EIO passed through.
TEST(DoFileCopy, AFailedCloseOfTheTargetIsAFailure) {
    TempDir dir;
    const std::string source = dir.write_file("source", "bytes");
    ScopedOverride closes(posix_syscalls.close, &close_reporting_an_error);
    errno = 0;
    EXPECT_EQ(doFileCopy(source.c_str(), dir.file("target").c_str(), false), 0u);
    EXPECT_EQ(errno, EIO);
}

// A null source fails with EINVAL. A null target also fails and leaves the source unchanged; errno
// is not checked in that case.
TEST(DoFileCopy, ANullPathIsRefused) {
    TempDir dir;
    const std::string source = dir.write_file("source", "bytes");
    errno = 0;
    EXPECT_EQ(doFileCopy(nullptr, source.c_str(), false), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(doFileCopy(source.c_str(), nullptr, false), 0u);
    EXPECT_EQ(read_file(source), "bytes");
}

}  // namespace
