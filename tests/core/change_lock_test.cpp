// The whole-file lock range and the change lock past it: every whole-file
// lock leaves the change byte free, readers share the change lock, a writer
// waits for them only so long, and a truncating open empties a file only once
// no other thread of the process rewrites it.
#include "core/posix/change_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/posix/posixio.h"
#include "core/posix/posixlocks.h"
#include "core/posix/posixsyscalls.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/thread_state.h"

namespace change_lock_test {
namespace {

// Share flags handed to _posix_sopen; each holder below pairs the write one with O_RDWR and the
// read one with O_RDONLY.
constexpr int SHARE_WRITE_LOCK = 0x10;
constexpr int SHARE_READ_LOCK = 0x20;

// In another process: 0 when the change byte is free (an open-file-description
// write lock on it is granted) and the byte just before it is not (a write
// lock on it is refused); else the number of the check that failed.
int change_byte_free_but_the_byte_before_held(const std::string& path) {
    // A fresh open in the child has an open file description of its own, so any lock the parent
    // holds on the file conflicts with it.
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = FILE_LOCK_RANGE_END;
    lock.l_len = 1;
    // Returns 1 when a lock held on the change byte refuses this write lock.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return 1;
    lock.l_start = FILE_LOCK_RANGE_END - 1;
    // F_OFD_GETLK sets l_type to F_UNLCK when nothing would conflict, so F_UNLCK here means the
    // whole-file lock did not reach the byte before the change byte.
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 2;
    return 0;
}

// The pauses asked for while nanosleep_recorded stands in for posix_syscalls.nanosleep, in whole
// milliseconds with the nanoseconds truncated; it returns 0 as a full sleep, so no real time
// passes.
std::vector<long> pauses_ms;
int nanosleep_recorded(const struct timespec* pause, struct timespec*) {
    pauses_ms.push_back(pause->tv_sec * 1000 + pause->tv_nsec / 1000000);
    return 0;
}

TEST(ChangeLock, EveryWholeFileLockEndsJustBeforeTheChangeByte) {
    const struct {
        const char* what;
        // Takes the lock; the descriptor to close afterwards, -1 when a step failed.
        std::function<int(const std::string&)> take;
    } holders[] = {
        {"sopen for writing",
         [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0); }},
        {"sopen for reading",
         [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ_LOCK, 0); }},
        {"lockf from the start",
         [](const std::string& path) {
             const int fd = _posix_open(path.c_str(), O_RDWR, 0);
             return _posix_lockf(fd, F_LOCK, 0) == 0 ? fd : -1;
         }},
        {"lockf from the end",
         [](const std::string& path) {
             const int fd = _posix_open(path.c_str(), O_RDWR, 0);
             // lseek must report a nonzero size, so this lockf of length 0 starts at offset 7,
             // past the text, and still has to stop before the change byte.
             return _posix_lseek(fd, 0, SEEK_END) > 0 && _posix_lockf(fd, F_LOCK, 0) == 0 ? fd : -1;
         }},
        {"a write lock weakened to a read lock",
         [](const std::string& path) {
             const int reader = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ_LOCK, 0);
             const int writer = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0);
             // Only the writer's descriptor is closed, so the check sees what closing it leaves:
             // the byte before the change byte must still be held.
             return reader != -1 && writer != -1 && _posix_close(writer) == 0 ? reader : -1;
         }},
    };
    for (const auto& [what, take] : holders) {
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string path = dir.write_file("shared", "keep me");
        const int fd = take(path);
        ASSERT_NE(fd, -1);
        // run_forked gives back the child's result, so a failure tells which of the two checks
        // broke.
        EXPECT_EQ(run_forked([&] { return change_byte_free_but_the_byte_before_held(path); }), 0);
        _posix_close(fd);
    }
}

TEST(ChangeLock, ReadersShareItAndAWriterWaitsForThemNoLongerThanItsBound) {
    TempDir dir;
    const std::string path = dir.write_file("shared", "keep me");
    const int first_reader = ::open(path.c_str(), O_RDONLY);
    const int second_reader = ::open(path.c_str(), O_RDONLY);
    const int writer = ::open(path.c_str(), O_RDWR);
    // Within this scope the writer's retries are recorded instead of slept.
    ScopedOverride recorded(posix_syscalls.nanosleep, &nanosleep_recorded);
    pauses_ms.clear();
    {
        const ChangeLockHold first(first_reader, e_change_lock::SHARED);
        const ChangeLockHold second(second_reader, e_change_lock::SHARED);
        EXPECT_TRUE(first.held());
        EXPECT_TRUE(second.held());
        errno = 0;
        // With two shared holds in place the exclusive one gives up after its retries, with
        // EAGAIN.
        const ChangeLockHold kept_out(writer, e_change_lock::EXCLUSIVE);
        EXPECT_FALSE(kept_out.held());
        EXPECT_EQ(errno, EAGAIN);
    }
    // Pauses of 1, 2, 4, ... ms, none above 32 ms, about two seconds in all.
    ASSERT_GT(pauses_ms.size(), 6u);
    for (size_t k = 0; k < pauses_ms.size(); ++k)
        EXPECT_EQ(pauses_ms[k], k < 5 ? 1L << k : 32L) << "pause " << k;
    const long total = std::accumulate(pauses_ms.begin(), pauses_ms.end(), 0L);
    EXPECT_GE(total, 2000);
    EXPECT_LE(total, 2032);

    pauses_ms.clear();
    {
        const ChangeLockHold changing(writer, e_change_lock::EXCLUSIVE);
        EXPECT_TRUE(changing.held());
        errno = 0;
        // A shared request against an exclusive hold also fails with EAGAIN, but with no pause at
        // all, as checked below.
        const ChangeLockHold kept_out(first_reader, e_change_lock::SHARED);
        EXPECT_FALSE(kept_out.held());
        EXPECT_EQ(errno, EAGAIN);
    }
    EXPECT_TRUE(pauses_ms.empty());
    // The exclusive hold ended with its scope, so a shared hold is granted now.
    EXPECT_TRUE(ChangeLockHold(first_reader, e_change_lock::SHARED).held());
    for (int fd : {first_reader, second_reader, writer})
        ::close(fd);
}

TEST(ChangeLock, AHoldOnADescriptorWithoutTheAccessItNeedsFailsAtOnceWithEBADF) {
    TempDir dir;
    const std::string path = dir.write_file("shared", "keep me");
    const struct {
        const char* what;
        int flags;
        e_change_lock kind;
    } cases[] = {
        {"an exclusive hold, open only for reading", O_RDONLY, e_change_lock::EXCLUSIVE},
        {"a shared hold, open only for writing", O_WRONLY, e_change_lock::SHARED},
    };
    ScopedOverride recorded(posix_syscalls.nanosleep, &nanosleep_recorded);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = ::open(path.c_str(), c.flags);
        ASSERT_NE(fd, -1);
        pauses_ms.clear();
        errno = 0;
        // A hold without the access it needs is refused with EBADF before any pause.
        const ChangeLockHold refused(fd, c.kind);
        EXPECT_FALSE(refused.held());
        EXPECT_EQ(errno, EBADF);
        EXPECT_TRUE(pauses_ms.empty());
        ::close(fd);
    }
}

TEST(ChangeLock, ATruncatingSopenWaitsUntilNoOtherThreadOfTheProcessRewritesTheFile) {
    TempDir dir;
    const std::string path = dir.write_file("shared", "keep me");
    const int holder = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0);
    ASSERT_NE(holder, -1);
    // An optional, so the hold on the inode mutex can be released partway through the test with
    // reset.
    std::optional<InodeMutexHold> rewriting(std::in_place, holder);
    ASSERT_TRUE(rewriting->held());
    std::atomic<pid_t> truncating_thread{0};
    // -2 marks an open that has not returned yet, apart from -1, which _posix_sopen returns on
    // failure.
    std::atomic<int> truncating_fd{-2};
    std::thread truncating([&] {
        truncating_thread = ::gettid();
        truncating_fd = _posix_sopen(path.c_str(), O_RDWR | O_TRUNC, SHARE_WRITE_LOCK, 0);
    });
    // The open has emptied the file already, or waits for the rewrite.
    while (truncating_fd == -2 && (truncating_thread == 0 || !thread_is_asleep(truncating_thread)))
        std::this_thread::yield();
    // Either way, the file keeps its text while the rewrite hold lasts.
    EXPECT_EQ(read_file(path), "keep me");
    // Releasing the hold lets the waiting open truncate the file and return.
    rewriting.reset();
    truncating.join();
    EXPECT_GE(truncating_fd, 0);
    EXPECT_EQ(read_file(path), "");
    _posix_close(truncating_fd);
    _posix_close(holder);
}

}  // namespace
}  // namespace change_lock_test
