// Opening only what was checked: a name held (O_PATH), checked on that
// descriptor, then opened through it; never a FIFO, a device or a link.
#include "core/posix/open_regular.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "support/child_process.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"
#include "support/umask_guard.h"
#include "support/unprivileged.h"

namespace {

// What the stand-ins below saw: the files other than regular ones and
// folders that an open for I/O reached (an O_PATH open opens nothing).
std::vector<std::string> opened_for_io;

// When set, the stand-ins exchange these two names (renameat2
// RENAME_EXCHANGE) right before the next open for I/O, once.
std::string exchange_first;
std::string exchange_second;

// Fires only for an open that can do I/O. The O_PATH open that holds a name passes untouched, so
// the swap lands after the check on the held descriptor and before the real open. Clearing
// exchange_first disarms it after one use, and the exchange test reads the emptied name as proof
// that the swap happened.
void exchange_if_armed(int flags) {
    if ((flags & O_PATH) != 0 || exchange_first.empty()) return;
    renameat2(AT_FDCWD, exchange_first.c_str(), AT_FDCWD, exchange_second.c_str(), RENAME_EXCHANGE);
    exchange_first.clear();
}

// Inspects only successful opens without O_PATH. fstat on the returned descriptor tells what was
// really reached, so a FIFO or device reached through a swapped name is recorded under the name
// that was asked for; regular files and folders are never recorded.
void note_opened(int fd, int flags, const char* path) {
    struct stat status {};
    if (fd >= 0 && (flags & O_PATH) == 0 && fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode)) {
        opened_for_io.push_back(path);
    }
}

// Arms the exchange before calling the real open, so the race happens at a fixed point rather than
// by chance, then records what the open reached; openat_noting does the same for openat.
int open_noting(const char* path, int flags, mode_t mode) {
    exchange_if_armed(flags);
    int fd = open(path, flags, mode);
    note_opened(fd, flags, path);
    return fd;
}

int openat_noting(int dir_fd, const char* path, int flags, mode_t mode) {
    exchange_if_armed(flags);
    int fd = openat(dir_fd, path, flags, mode);
    note_opened(fd, flags, path);
    return fd;
}

// Installs the stand-ins for the life of one test and clears what they saw.
class OpenRegular : public testing::Test {
protected:
    void SetUp() override {
        opened_for_io.clear();
        exchange_first.clear();
    }

    TempDir dir;
    ScopedOverride<decltype(posix_syscalls.open)> noting_opens{posix_syscalls.open, &open_noting};
    ScopedOverride<decltype(posix_syscalls.openat)> noting_openats{posix_syscalls.openat, &openat_noting};

    // The first byte of the open file fd ('\0' when none can be read).
    static char first_byte(int fd) {
        char byte = '\0';
        // pread at offset 0 leaves the descriptor's offset alone. It fails for -1 or for a
        // write-only descriptor, so a failed open or an O_WRONLY one reads as '\0' instead of
        // aborting the test.
        return pread(fd, &byte, 1, 0) == 1 ? byte : '\0';
    }

    // A device node (the null device) at name when root may make one here, else "".
    std::string device(const char* name) const {
        std::string path = dir.file(name);
        // mknod of a character device needs privilege; without it the empty result tells the
        // caller to leave the case out.
        return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? path : "";
    }
};

TEST_F(OpenRegular, OpensRegularFilesAndRefusesEveryOtherKindWithoutOpeningIt) {
    std::string plain = dir.write_file("plain", "bytes");
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(plain.c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("device-link").c_str()), 0);

    int fd = _posix_open_regular(plain.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(first_byte(fd), 'b');
    // Close-on-exec must be set although the caller asked only for O_RDONLY.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
    fd = _posix_open_regular(dir.file("link").c_str(), O_RDONLY);
    EXPECT_EQ(first_byte(fd), 'b') << "a link is followed without O_NOFOLLOW";
    close(fd);

    // Each row gives a path, flags and the errno expected. A plain open of the FIFO rows would
    // block waiting for a writer or fail with ENXIO for want of a reader, so EINVAL shows the
    // refusal came from the check, before any open.
    const struct {
        std::string path;
        int flags;
        int error;
    } refusals[] = {
        {dir.path(), O_RDONLY, EISDIR},
        {fifo, O_RDONLY, EINVAL},  // no writer: a blocking open would wait for one
        {fifo, O_WRONLY | O_NONBLOCK, EINVAL},
        {"/dev/null", O_RDONLY, EINVAL},
        {dir.file("device-link"), O_RDWR, EINVAL},
        {dir.file("link"), O_RDONLY | O_NOFOLLOW, ELOOP},
        {dir.file("missing"), O_RDONLY, ENOENT},
    };
    // Taken before the refusals, so the later comparison shows that every refused call closed what
    // it held.
    int descriptors = open_descriptor_count();
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.path);
        // Cleared so that an errno left by an earlier call cannot satisfy the expectation.
        errno = 0;
        EXPECT_EQ(_posix_open_regular(c.path.c_str(), c.flags), -1);
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // Not even the refused FIFO and device were opened for I/O, which shows the kind is checked on
    // the held descriptor first.
    EXPECT_EQ(opened_for_io, std::vector<std::string>{});
}

TEST_F(OpenRegular, ANameExchangedBetweenItsCheckAndItsOpenStillOpensTheFileChecked) {
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string other;  // what is exchanged in; "" when it cannot be made here
    } cases[] = {
        {"a FIFO", fifo},
        {"a device", device("device")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.other.empty()) {
            std::printf("no device node can be made here: its case is left out\n");
            continue;
        }
        // Each access mode gets a fresh regular file, armed to swap with the FIFO or device just
        // before the open for I/O. Reading 'c' from "checked bytes" afterwards shows the
        // descriptor came from the file held, not from the name it was held by.
        for (int flags : {O_RDONLY, O_RDWR}) {
            std::string checked = dir.write_file("checked", "checked bytes");
            exchange_first = checked;
            exchange_second = c.other;
            int fd = _posix_open_regular(checked.c_str(), flags);
            // exchange_first is emptied only by exchange_if_armed, so this proves an open for I/O
            // ran after the hold.
            EXPECT_TRUE(exchange_first.empty()) << "the names were exchanged";
            EXPECT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(first_byte(fd), 'c');
            if (fd >= 0) close(fd);
            EXPECT_EQ(opened_for_io, std::vector<std::string>{});
            // The exchange back, for the next round.
            ASSERT_EQ(renameat2(AT_FDCWD, checked.c_str(), AT_FDCWD, c.other.c_str(), RENAME_EXCHANGE), 0);
            // After the exchange back, checked names the regular file again and c.other names the
            // FIFO or device. Unlinking checked lets the next round's write_file make it anew,
            // while the FIFO or device stays for the next flags.
            ASSERT_EQ(unlink(checked.c_str()), 0);
        }
    }
}

// The path the stand-in below opens in place of the file held; "" opens nothing (ENOENT).
std::string proc_stand_in;
int proc_stand_in_fd = -1;

// Imitates a system without a usable /proc. An openat of a name starting with the 14-character
// prefix "/proc/self/fd/" either fails with ENOENT or opens proc_stand_in instead, with O_NOFOLLOW
// dropped from the flags; every other openat goes through unchanged. The descriptor is kept so the
// test can see the other file was reached.
int openat_without_proc(int dir_fd, const char* path, int flags, mode_t mode) {
    if (std::strncmp(path, "/proc/self/fd/", 14) != 0) return openat(dir_fd, path, flags, mode);
    if (proc_stand_in.empty()) {
        errno = ENOENT;
        return -1;
    }
    proc_stand_in_fd = open(proc_stand_in.c_str(), flags & ~O_NOFOLLOW, mode);
    return proc_stand_in_fd;
}

TEST_F(OpenRegular, WhereProcCannotBeUsedTheOpenFailsWithOneNamedError) {
    std::string plain = dir.write_file("plain", "bytes");
    std::string other = dir.write_file("other", "other bytes");
    ScopedOverride without_proc(posix_syscalls.openat, &openat_without_proc);
    for (const std::string& stand_in : {std::string(), other}) {
        SCOPED_TRACE(stand_in.empty() ? "no /proc" : "a /proc leading to another file");
        proc_stand_in = stand_in;
        proc_stand_in_fd = -1;
        // Taken each round, so a descriptor of the other file left open would show as one more at
        // the end.
        int descriptors = open_descriptor_count();
        errno = 0;
        EXPECT_EQ(_posix_open_regular(plain.c_str(), O_RDONLY), -1);
        EXPECT_EQ(errno, EOPNOTSUPP);
        int held = _posix_hold_at(AT_FDCWD, plain.c_str());
        ASSERT_GE(held, 0);
        errno = 0;
        EXPECT_EQ(_posix_open_held(held, O_RDONLY), -1);
        EXPECT_EQ(errno, EOPNOTSUPP);
        close(held);
        EXPECT_EQ(open_descriptor_count(), descriptors) << "the other file's descriptor is closed";
        if (!stand_in.empty()) {
            // Shows that EOPNOTSUPP is expected even when the open through /proc succeeded but
            // reached a file other than the one held.
            EXPECT_NE(proc_stand_in_fd, -1) << "the other file was reached";
        }
    }
}

TEST_F(OpenRegular, HoldTakesTheNameItselfAndOpenHeldRefusesFlagsOfAName) {
    std::string plain = dir.write_file("plain", "bytes");
    ASSERT_EQ(symlink(plain.c_str(), dir.file("link").c_str()), 0);
    // Held without following, the descriptor is the link itself, so fstat reports S_ISLNK.
    int held_link = _posix_hold_at(AT_FDCWD, dir.file("link").c_str());
    ASSERT_GE(held_link, 0);
    struct stat status {};
    ASSERT_EQ(fstat(held_link, &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_NE(fcntl(held_link, F_GETFD) & FD_CLOEXEC, 0);
    errno = 0;
    // Opening a held link gives ELOOP rather than the target's bytes.
    EXPECT_EQ(_posix_open_held(held_link, O_RDONLY), -1) << "a link held is not followed";
    EXPECT_EQ(errno, ELOOP);
    close(held_link);

    int held = _posix_hold_at(AT_FDCWD, plain.c_str());
    ASSERT_GE(held, 0);
    // Flags that act on a name, truncating or creating, are refused with EINVAL; the file must
    // still hold "bytes" afterwards.
    for (int flags : {O_WRONLY | O_TRUNC, O_RDWR | O_CREAT, O_RDWR | O_CREAT | O_EXCL}) {
        SCOPED_TRACE(flags);
        errno = 0;
        EXPECT_EQ(_posix_open_held(held, flags), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(read_file(plain), "bytes");
    // O_NOFOLLOW is accepted because the held name is a regular file, and the access mode asked
    // for is kept on the new descriptor.
    int fd = _posix_open_held(held, O_RDWR | O_NOFOLLOW);
    EXPECT_EQ(first_byte(fd), 'b');
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
    close(fd);
    close(held);
}

TEST_F(OpenRegular, OpenRegularAtMakesANewFileOrOpensTheOneCheckedAndNothingElse) {
    // With umask 022, the mode 0666 passed below gives files made 0644, since 0666 & ~022 = 0644.
    UmaskGuard umask_022(022);
    // An O_PATH descriptor of the temp folder serves as dir_fd for every case, so each name
    // resolves relative to it.
    int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    dir.write_file("existing", "existing bytes");
    dir.write_file("two-names", "two");
    ASSERT_EQ(link(dir.file("two-names").c_str(), dir.file("second-name").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // "dangling" leads to a file that does not exist yet; the dangling row without O_NOFOLLOW
    // creates it through the link.
    ASSERT_EQ(symlink(dir.file("made-through-link").c_str(), dir.file("dangling").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("existing").c_str(), dir.file("link").c_str()), 0);
    // Owner checks compare with the effective uid; me + 1 is a uid other than the caller's.
    const uid_t me = geteuid();
    const struct {
        const char* name;
        int flags;
        a_posix_file_checks checks;
        int error;        // 0: opened
        char first_byte;  // of the file opened ('\0': empty)
    } cases[] = {
        {"new", O_RDWR | O_CREAT, {}, 0, '\0'},
        {"existing", O_RDWR | O_CREAT, {.one_name = true, .owner = me}, 0, 'e'},
        {"existing", O_RDONLY, {}, 0, 'e'},
        {"existing", O_RDWR | O_CREAT | O_EXCL, {}, EEXIST, '\0'},
        {"existing", O_RDWR | O_CREAT | O_TRUNC, {}, EINVAL, '\0'},
        {"existing", O_RDONLY, {.owner = me + 1}, EPERM, '\0'},
        {"two-names", O_RDONLY, {}, 0, 't'},
        {"two-names", O_RDWR | O_CREAT, {.one_name = true}, EMLINK, '\0'},
        {"fifo", O_WRONLY | O_CREAT, {}, EINVAL, '\0'},
        {"fifo", O_RDONLY | O_NONBLOCK, {}, EINVAL, '\0'},
        {".", O_RDONLY, {}, EISDIR, '\0'},
        {"dangling", O_WRONLY | O_CREAT | O_NOFOLLOW, {}, ELOOP, '\0'},
        {"dangling", O_WRONLY | O_CREAT, {}, 0, '\0'},
        {"link", O_RDWR | O_CREAT, {}, 0, 'e'},
        {"link", O_RDWR | O_CREAT | O_NOFOLLOW, {}, ELOOP, '\0'},
        {"link", O_RDONLY | O_NOFOLLOW, {}, ELOOP, '\0'},
        {"link", O_RDONLY, {}, 0, 'e'},
        {"missing", O_RDWR | O_CREAT | O_TRUNC, {}, EINVAL, '\0'},
        {"missing", O_RDONLY, {}, ENOENT, '\0'},
    };
    // Counted after folder is opened, so only descriptors left open by the cases would change it.
    int descriptors = open_descriptor_count();
    // Rows run in order and share the folder. "new" is made by the first row, and the dangling row
    // with O_NOFOLLOW fails before the one without makes made-through-link. O_WRONLY rows expect
    // '\0' because first_byte cannot read a write-only descriptor.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
        errno = 0;
        int fd = _posix_open_regular_at(folder, c.name, c.flags, 0666, c.checks);
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
            continue;
        }
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(first_byte(fd), c.first_byte);
        // The descriptor must carry the access mode asked for, not a wider one.
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, c.flags & O_ACCMODE);
        close(fd);
    }
    EXPECT_EQ(open_descriptor_count(), descriptors);
    close(folder);
    struct stat made {};
    ASSERT_EQ(lstat(dir.file("new").c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, 0644u);
    struct stat target {};
    ASSERT_EQ(lstat(dir.file("made-through-link").c_str(), &target), 0) << "the file the link leads to is made";
    EXPECT_TRUE(S_ISREG(target.st_mode));
    EXPECT_EQ(target.st_mode & 07777, 0644u);
    // No row with O_TRUNC or O_RDWR changed the existing file's bytes.
    EXPECT_EQ(read_file(dir.file("existing")), "existing bytes");
    EXPECT_EQ(opened_for_io, std::vector<std::string>{});
}

TEST_F(OpenRegular, ANewFileThatCannotBeMadeGivesTheReasonItCannot) {
    // The temp folder becomes searchable by others, so the child, once unprivileged, can reach
    // read-only, where mode 0555 forbids making files. Running as root would bypass those bits.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.make_dir("read-only");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ChildResult result = run_in_child([&] {
        // 126 marks a child that could not drop privilege, which the exit check then reports.
        if (!become_unprivileged()) return 126;
        errno = 0;
        int fd = _posix_open_regular_at(AT_FDCWD, (folder + "/new").c_str(), O_RDWR | O_CREAT, 0600);
        // The child's output is captured in result.out, so the descriptor and the errno text are
        // compared as one line: -1 and EACCES's "Permission denied".
        std::printf("%d %s\n", fd, std::strerror(errno));
        return 0;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code;
    EXPECT_EQ(result.out, "-1 Permission denied\n");
}

}  // namespace

namespace {

// As openat, except that a name held through its links (O_PATH without
// O_NOFOLLOW) is never found: a chain of links that seems to lead nowhere
// however often it is read.
int openat_finding_no_link_target(int dir_fd, const char* path, int flags, mode_t mode) {
    // O_PATH opens that would follow links, having neither O_NOFOLLOW nor O_DIRECTORY, fail with
    // ENOENT, so every attempt to hold a link's target finds nothing. Holds of the name itself and
    // of folders go through.
    if ((flags & O_PATH) != 0 && (flags & (O_NOFOLLOW | O_DIRECTORY)) == 0) {
        errno = ENOENT;
        return -1;
    }
    return openat(dir_fd, path, flags, mode);
}

int links_read = 0;
// Counts the readlinkat calls made through the seam; the test resets the count before the call
// under test.
ssize_t readlinkat_counted(int dir_fd, const char* path, char* buf, size_t size) {
    ++links_read;
    return readlinkat(dir_fd, path, buf, size);
}

TEST(OpenRegularLinks, AChainOfLinksThatNeverEndsMakesNothingAndFailsWithEloopAfterFortyLinks) {
    TempDir dir;
    // "self" is a relative link to its own name, so reading it always leads back to it.
    ASSERT_EQ(symlink("self", dir.file("self").c_str()), 0);
    ScopedOverride no_target(posix_syscalls.openat, &openat_finding_no_link_target);
    ScopedOverride counted(posix_syscalls.readlinkat, &readlinkat_counted);
    links_read = 0;
    errno = 0;
    EXPECT_EQ(_posix_open_regular_at(AT_FDCWD, dir.file("self").c_str(), O_WRONLY | O_CREAT, 0600), -1);
    EXPECT_EQ(errno, ELOOP);
    // The chain is given up after exactly forty link reads, with ELOOP.
    EXPECT_EQ(links_read, 40);
}

}  // namespace
