// The rollback journal's tests' shared helpers.
#include "journal_test_helpers.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "inifile_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

// Helpers for the rollback journal tests. They inspect paths, check the password as seen through a
// read-only open and then a locking open, and build journal states. A forked child runs
// write_section with lseek overridden so that it exits at its first seek in a file whose name ends
// in "-journal", which leaves the new text and the complete journal. genuine_journal copies that
// journal out and reseal restamps an edited copy. Other overrides refuse new files or count
// lock-retry pauses.
bool path_exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

struct stat status_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

std::string password_seen(IniFileProbe& file) {
    SectionPtr section(file.read_section("secret"));
    // A missing section and a missing key both show as "(none)".
    const char* value = section == nullptr ? nullptr : section->get_value("password");
    return value == nullptr ? "(none)" : value;
}

void expect_password_found(const std::string& path, const std::string& password) {
    IniFileProbe reader(path);
    // The read-only open comes first, so it sees the files before the locking open, which may
    // settle a stopped rewrite.
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(password_seen(reader), password);
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    EXPECT_EQ(password_seen(writer), password);
}

void expect_old_password_found(const std::string& path) { expect_password_found(path, "hunter2"); }

void expect_opens_fail(const std::string& path, int error) {
    IniFileProbe reader(path);
    // errno is cleared before each open so that a value left by an earlier call can't satisfy the
    // check.
    errno = 0;
    EXPECT_EQ(reader.open_read_only(), 0u);
    EXPECT_EQ(errno, error);
    IniFileProbe writer(path);
    errno = 0;
    EXPECT_EQ(writer.open(), 0u);
    EXPECT_EQ(errno, error);
}

off_t lseek_ending_at_journal(int fd, off_t offset, int whence) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    // _exit(0) ends the child without returning from write_section or running destructors, with
    // the same code 0 as a rewrite that finished.
    if (length > 0 && std::string(target, static_cast<size_t>(length)).ends_with("-journal")) _exit(0);
    // The system names no path longer than PATH_MAX; of the files a rewrite
    // seeks in, only the journal's can be.
    if (length == -1 && errno == ENAMETOOLONG) _exit(0);
    return ::lseek(fd, offset, whence);
}

void rewrite_ended_before_journal_removal(const std::string& path, const char* password) {
    ASSERT_EQ(run_forked([&] {
                  IniFileProbe file(path);
                  // Codes 10 and 11 tell a failed open and a failed write apart from the 0 of a
                  // child ended by the override.
                  if (file.open() != 1) return 10;
                  ScopedOverride ending(posix_syscalls.lseek, &lseek_ending_at_journal);
                  return file.write_section(make_test_section("secret", {{"password", password}}).get()) == 1 ? 0 : 11;
              }),
              0);
}

std::string genuine_journal(const std::string& path, const std::string& old_text) {
    {
        FILE* file = std::fopen(path.c_str(), "r+");
        EXPECT_NE(file, nullptr);
        std::fwrite(old_text.data(), 1, old_text.size(), file);
        // Truncating to old_text's length drops any longer earlier content, so the file holds
        // exactly old_text.
        EXPECT_EQ(::ftruncate(fileno(file), static_cast<off_t>(old_text.size())), 0);
        std::fclose(file);
    }
    rewrite_ended_before_journal_removal(path, "stolen");
    const std::string journal = read_file(path + "-journal");
    EXPECT_EQ(::unlink((path + "-journal").c_str()), 0);
    return journal;
}

void overwrite_in_place(const std::string& path, const std::string& bytes) {
    // Without O_CREAT the file must already exist; O_TRUNC empties that same inode rather than
    // replacing the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_NE(fd, -1);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

int as_nobody(const std::function<int()>& body) {
    return run_forked([&] {
        // The group is changed first, because once the user id is dropped the process can no
        // longer change its group.
        if (setgid(NOBODY_ID) != 0 || setuid(NOBODY_ID) != 0) return 100;
        return body();
    });
}

std::string access_acl_of(const std::string& path) {
    char value[1024];
    const ssize_t length = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    if (length == -1) {
        // ENODATA means no access ACL is set; any other error records a failure and still answers
        // "(none)".
        EXPECT_EQ(errno, ENODATA) << path;
        return "(none)";
    }
    return std::string(value, static_cast<size_t>(length));
}

uint32_t crc32c_of(const std::string& bytes) {
    uint32_t crc = 0xffffffff;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0x82f63b78 : 0);
    }
    return ~crc;
}

void reseal(std::string& journal) {
    // The journal must hold at least 4 bytes; the checksum covers everything before the last four.
    uint32_t checksum = crc32c_of(journal.substr(0, journal.size() - 4));
    for (size_t i = journal.size() - 4; i < journal.size(); ++i, checksum >>= 8)
        journal[i] = static_cast<char>(checksum & 0xff);
}

int openat_refusing_new_files(int dir_fd, const char* path, int flags, mode_t mode) {
    struct stat status;
    // Refused only when the open could create and fstatat finds the name absent. A link counts as
    // present because it isn't followed, and other fstatat errors fall through to openat.
    if ((flags & O_CREAT) != 0 && ::fstatat(dir_fd, path, &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        errno = EACCES;
        return -1;
    }
    return ::openat(dir_fd, path, flags, mode);
}

namespace {

int pauses_counted = 0;
int nanosleep_counted(const struct timespec*, struct timespec*) {
    ++pauses_counted;
    return 0;
}

}  // namespace

void expect_change_gives_up_with_eagain(const std::string& path,
                                        const std::function<unsigned char(IniFileProbe&)>& change) {
    IniFileProbe file(path);
    // The count lives at namespace scope, so it is reset for each expectation.
    pauses_counted = 0;
    unsigned char answer;
    {
        ScopedOverride counted(posix_syscalls.nanosleep, &nanosleep_counted);
        errno = 0;
        answer = change(file);
    }
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(errno, EAGAIN);
    // More than one pause shows the lock was retried; fewer than a hundred shows the retries stop.
    EXPECT_GT(pauses_counted, 1);
    EXPECT_LT(pauses_counted, 100);
}
