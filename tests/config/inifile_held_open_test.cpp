// The INI file object opens only what it checked: what stands at the file's
// name, or at its journal's, is held first (O_PATH) and opened for reading or
// writing only when it is a regular file; a FIFO there is never opened.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/temp_dir.h"

namespace held_open_tests {
namespace {

// The names of the files other than regular ones and folders that an open
// for reading or writing reached (an O_PATH open opens nothing).
std::vector<std::string> opened_for_io;

int openat_noting_what_is_opened(int dir_fd, const char* path, int flags, mode_t mode) {
    const int fd = ::openat(dir_fd, path, flags, mode);
    struct stat status;
    if (fd != -1 && (flags & O_PATH) == 0 && ::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode))
        opened_for_io.push_back(path);
    return fd;
}

TEST(IniFileHeldOpen, AFifoAtTheFilesNameOrAtItsJournalsIsNeverOpenedAndIsLeftAlone) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = dir.write_file("app.ini", "[a]\nk=1\n\n");
    ASSERT_EQ(::mkfifo((path + "-journal").c_str(), 0600), 0);
    // Both ends of each FIFO are held here, so that an open of it would not
    // wait but show in opened_for_io.
    const int fifo_ends = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int journal_ends = ::open((path + "-journal").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_NE(fifo_ends, -1);
    ASSERT_NE(journal_ends, -1);
    opened_for_io.clear();
    ScopedOverride noting(posix_syscalls.openat, &openat_noting_what_is_opened);

    const struct {
        const char* what;
        std::function<unsigned char(IniFileProbe&)> open;
    } opens[] = {
        {"open", [](IniFileProbe& file) { return file.open(); }},
        {"open_read_only", [](IniFileProbe& file) { return file.open_read_only(); }},
        {"open(O_RDWR)", [](IniFileProbe& file) { return file.open(O_RDWR); }},
        {"openex read-only", [](IniFileProbe& file) { return file.openex(O_RDONLY, 0x20); }},
        {"openex read-write", [](IniFileProbe& file) { return file.openex(O_RDWR | O_CREAT, 0x10); }},
    };
    for (const auto& [what, open] : opens) {
        SCOPED_TRACE(what);
        IniFileProbe file(fifo);
        errno = 0;
        EXPECT_EQ(open(file), 0u);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(file.descriptor(), -1);
    }

    // The FIFO at the journal's name is not ours: the rewrite leaves it and fails.
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    errno = 0;
    EXPECT_EQ(file.write_section(make_test_section("a", {{"k", "2"}}).get()), 0u);
    EXPECT_EQ(errno, EEXIST);
    file.close();
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
    struct stat journal;
    ASSERT_EQ(::lstat((path + "-journal").c_str(), &journal), 0);
    EXPECT_TRUE(S_ISFIFO(journal.st_mode));
    EXPECT_EQ(opened_for_io, std::vector<std::string>{});
    ::close(fifo_ends);
    ::close(journal_ends);
}

}  // namespace
}  // namespace held_open_tests
