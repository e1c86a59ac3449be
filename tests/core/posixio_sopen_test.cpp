// Share modes and record locks, seen from a second process.
#include "core/posix/posixio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

// Share arguments for _posix_sopen used beside the no-lock and test-only values from posixio.h;
// the tests pair the write one with O_RDWR and the read one with O_RDONLY.
constexpr int SHARE_READ_LOCK = 0x20;
constexpr int SHARE_WRITE_LOCK = 0x10;

// The lowest descriptor number free now; equal before and after shows nothing leaked.
int lowest_free_descriptor() {
    // dup returns the lowest unused number, so duplicating descriptor 0 and closing the copy reads
    // that number without keeping it; this relies on descriptor 0 being open.
    int fd = ::dup(0);
    ::close(fd);
    return fd;
}

// Setup for ForkedHolder: opens path with _posix_sopen and keeps the descriptor.
std::function<int()> hold_sopen(const std::string& path, int flags, int share) {
    // path is captured by copy so the closure can outlive the caller's string; the result is 0
    // when the open succeeded and 1 otherwise, and the descriptor is left open.
    return [=] { return _posix_sopen(path.c_str(), flags, share, 0644) >= 0 ? 0 : 1; };
}

struct SopenCase {
    const char* what;
    int flags;
    int share;
    bool opens;
};

class PosixSopen : public ::testing::Test {
protected:
    // Opens with the case's flags and share and checks the outcome; a refusal
    // must say EAGAIN and leave no descriptor open.
    void expect_outcome(const SopenCase& c) {
        SCOPED_TRACE(c.what);
        int before = lowest_free_descriptor();
        // Cleared so an EAGAIN left over from an earlier case cannot satisfy the refusal check.
        errno = 0;
        int fd = _posix_sopen(path.c_str(), c.flags, c.share, 0644);
        if (c.opens) {
            EXPECT_GE(fd, 0);
            if (fd >= 0) {
                _posix_close(fd);
            }
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, EAGAIN);
        }
        // The same lowest free number as before shows that neither a refused open nor the close
        // after a granted one left a descriptor behind.
        EXPECT_EQ(lowest_free_descriptor(), before);
    }

    TempDir dir;
    // Declared after dir, so dir is already built when this initializer writes the file into it.
    std::string path = dir.write_file("shared", "keep me");
};

TEST_F(PosixSopen, WhileAnotherProcessWritesOnlyUnlockedReadersGetIn) {
    ForkedHolder writer(hold_sopen(path, O_RDWR, SHARE_WRITE_LOCK));
    ASSERT_TRUE(writer.ready());
    // Against a held write lock every writer is refused, even one asking for no lock, and so is
    // each reader that asks for or tests for a lock; only a reader taking no lock gets in.
    const SopenCase cases[] = {
        {"second writer", O_RDWR, SHARE_WRITE_LOCK, false},
        {"write-only writer, any share", O_WRONLY, POSIX_SHARE_NO_LOCK, false},
        {"reader asking for a read lock", O_RDONLY, SHARE_READ_LOCK, false},
        {"reader testing for a lock", O_RDONLY, POSIX_SHARE_TEST_ONLY, false},
        {"reader taking no lock", O_RDONLY, POSIX_SHARE_NO_LOCK, true},
    };
    for (const SopenCase& c : cases) {
        expect_outcome(c);
    }
    writer.release();
    // After release the same write-lock open must succeed, showing the refusals above came from
    // the held lock.
    expect_outcome({"writer after the first let go", O_RDWR, SHARE_WRITE_LOCK, true});
}

TEST_F(PosixSopen, ReadersShareTheFileButKeepWritersOut) {
    ForkedHolder reader(hold_sopen(path, O_RDONLY, SHARE_READ_LOCK));
    ASSERT_TRUE(reader.ready());
    const SopenCase cases[] = {
        {"writer", O_RDWR, SHARE_WRITE_LOCK, false},
        {"second reader with a read lock", O_RDONLY, SHARE_READ_LOCK, true},
        {"reader testing for a lock", O_RDONLY, POSIX_SHARE_TEST_ONLY, true},
        {"reader taking no lock", O_RDONLY, POSIX_SHARE_NO_LOCK, true},
    };
    for (const SopenCase& c : cases) {
        expect_outcome(c);
    }
}

TEST_F(PosixSopen, TestingForALockTakesNone) {
    // The probe runs in a child because record locks held by this process never block its own
    // requests; the child's result is 0 when it got its write lock.
    auto writer_gets_in = [&] {
        return run_forked([&] { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0) >= 0 ? 0 : 1; }) == 0;
    };
    int tester = _posix_sopen(path.c_str(), O_RDONLY, POSIX_SHARE_TEST_ONLY, 0);
    ASSERT_GE(tester, 0);
    EXPECT_TRUE(writer_gets_in());
    _posix_close(tester);

    int locker = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ_LOCK, 0);
    ASSERT_GE(locker, 0);
    EXPECT_FALSE(writer_gets_in());
    _posix_close(locker);
}

TEST_F(PosixSopen, TruncatingOpenNeverEmptiesAFileAnotherProcessHoldsLocked) {
    for (int holder_share : {SHARE_WRITE_LOCK, SHARE_READ_LOCK}) {
        SCOPED_TRACE(holder_share);
        // A write lock needs a descriptor open for writing, so the write-lock holder opens
        // read-write and the read-lock holder read-only.
        int holder_flags = holder_share == SHARE_WRITE_LOCK ? O_RDWR : O_RDONLY;
        ForkedHolder holder(hold_sopen(path, holder_flags, holder_share));
        ASSERT_TRUE(holder.ready());
        EXPECT_EQ(_posix_sopen(path.c_str(), O_RDWR | O_TRUNC, SHARE_WRITE_LOCK, 0), -1);
        EXPECT_EQ(errno, EAGAIN);
        // Content unchanged after the refusal shows the file was not emptied before the lock was
        // denied.
        EXPECT_EQ(read_file(path), "keep me");
    }
}

TEST_F(PosixSopen, TruncatingOpenEmptiesTheFileOnceTheLockIsHeld) {
    int fd = _posix_sopen(path.c_str(), O_RDWR | O_TRUNC, SHARE_WRITE_LOCK, 0);
    ASSERT_GE(fd, 0);
    // Reading the file here through another descriptor would drop this process's lock.
    a_posix_statbuf st;
    ASSERT_EQ(_posix_fstat(fd, &st), 0);
    EXPECT_EQ(st.size, 0);
    // The child returns 0 when its write-lock open is refused, so 0 here shows this process still
    // holds the lock taken by the truncating open.
    EXPECT_EQ(run_forked([&] { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0) == -1 ? 0 : 1; }), 0);
    _posix_close(fd);
}

TEST_F(PosixSopen, TruncationNeedsWriteAccessAndARegularFile) {
    int reader = _posix_sopen(path.c_str(), O_RDONLY | O_TRUNC, POSIX_SHARE_NO_LOCK, 0);
    ASSERT_GE(reader, 0);
    // O_TRUNC on a read-only open leaves the content in place.
    EXPECT_EQ(read_file(path), "keep me");
    _posix_close(reader);

    // /dev/null is not a regular file; a truncating write-lock open of it is still expected to
    // succeed.
    int device = _posix_sopen("/dev/null", O_WRONLY | O_TRUNC, SHARE_WRITE_LOCK, 0);
    EXPECT_GE(device, 0);
    _posix_close(device);
}

TEST_F(PosixSopen, OpenFailuresReportTheSystemsReason) {
    EXPECT_EQ(_posix_sopen(dir.file("missing").c_str(), O_RDONLY, SHARE_READ_LOCK, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    int created = _posix_sopen(dir.file("created").c_str(), O_RDWR | O_CREAT, SHARE_WRITE_LOCK, 0600);
    ASSERT_GE(created, 0);
    // umask can only be read by setting it, so the old mask is put back at once; with a mask of
    // 022, 0600 stays 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    a_posix_statbuf st;
    ASSERT_EQ(_posix_fstat(created, &st), 0);
    EXPECT_EQ(st.mode & 0777, 0600u & ~mask);
    _posix_close(created);
}

int lock_denied_with_eacces(int, int, struct flock*) {
    errno = EACCES;
    return -1;
}

TEST_F(PosixSopen, ALockRefusedWithEaccesIsReportedAsEagain) {
    ScopedOverride denied(posix_syscalls.fcntl_lock, &lock_denied_with_eacces);
    // The faked lock call answers EACCES, and the wrapper is expected to report the refusal as
    // EAGAIN with no descriptor left open.
    expect_outcome({"writer refused with EACCES", O_RDWR, SHARE_WRITE_LOCK, false});
}

TEST_F(PosixSopen, LockfCoversTheRegionFromTheCurrentPosition) {
    ForkedHolder holder([&] {
        int fd = _posix_open(path.c_str(), O_RDWR, 0);
        // lockf locks from the current position, here 0, so the holder covers bytes 0 to 3.
        return fd >= 0 && _posix_lockf(fd, F_LOCK, 4) == 0 ? 0 : 1;
    });
    ASSERT_TRUE(holder.ready());
    int fd = _posix_open(path.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(_posix_lockf(fd, F_TLOCK, 4), -1);
    // Either errno is accepted, since lockf may report a held lock as EACCES or EAGAIN.
    EXPECT_TRUE(errno == EACCES || errno == EAGAIN) << errno;
    ASSERT_EQ(_posix_lseek(fd, 4, SEEK_SET), 4);
    // From position 4 the three bytes 4 to 6 lie past the holder's region, so the test lock
    // succeeds.
    EXPECT_EQ(_posix_lockf(fd, F_TLOCK, 3), 0);
    _posix_close(fd);
}

}  // namespace
