// Record locks belong to the process: no close or open of one descriptor may
// drop or weaken the lock that another descriptor of the process holds.
// Seen from a second process.
#include "core/posix/posixio.h"
#include "core/posix/posixlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/posix/change_lock.h"
#include "core/posix/posixsyscalls.h"
#include "support/fork_helper.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"
#include "support/wait_watch.h"

namespace {

constexpr int SHARE_WRITE = 0x10;
constexpr int SHARE_READ = 0x20;

// The lowest descriptor number free now; equal before and after shows nothing leaked.
int lowest_free_fd() {
    // POSIX dup returns the lowest-numbered free descriptor, so duplicating 0 and closing the copy
    // reports that number without keeping anything open. If descriptor 0 is closed, dup fails and
    // -1 is returned.
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

// True when fd is an open descriptor.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// What another process gets when it opens path with _posix_sopen: "opens",
// "refused" (EAGAIN) or the errno.
std::string other_process_open(const std::string& path, int flags, int share) {
    // The child turns the outcome into its status: 0 when the open succeeds, 1 when it fails with
    // EAGAIN, 2 for any other errno. Any other status is reported by number; for example, 2
    // becomes "fails with status 2".
    const int status = run_forked([&] {
        const int fd = _posix_sopen(path.c_str(), flags, share, 0);
        if (fd >= 0) return 0;
        return errno == EAGAIN ? 1 : 2;
    });
    return status == 0 ? "opens" : status == 1 ? "refused" : "fails with status " + std::to_string(status);
}

// A writer in another process asks for a write lock, so "refused" shows that any lock is held. A
// reader asks for a read lock, so "refused" shows that a write lock is held.
std::string other_writer(const std::string& path) { return other_process_open(path, O_RDWR, SHARE_WRITE); }
std::string other_reader(const std::string& path) { return other_process_open(path, O_RDONLY, SHARE_READ); }

// The two ways the library takes a write lock: the share-mode open, and lockf
// on a plain open.
struct Holder {
    const char* what;
    std::function<int(const std::string&)> lock;
};

// The order matters: VISITORS reuses HOLDERS[1], and the thread test picks a holder with (t +
// round) % 2.
const Holder HOLDERS[] = {
    {"share-mode open", [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0); }},
    {"lockf",
     [](const std::string& path) {
         // A fresh open is at offset 0, and lockf with length 0 locks from the current offset to
         // the end of the file and beyond, so this is a whole-file write lock. If the lock fails,
         // the descriptor is closed and -1 is returned; if the open fails, its -1 is returned as
         // it is.
         const int fd = _posix_open(path.c_str(), O_RDWR, 0);
         if (fd >= 0 && _posix_lockf(fd, F_LOCK, 0) != 0) {
             _posix_close(fd);
             return -1;
         }
         return fd;
     }},
};

// Ways a second descriptor of the same file comes and goes while the lock is held.
struct Visitor {
    const char* what;
    std::function<int(const std::string&)> open;
};

// There are six entries; the thread test indexes them with % 6 and the cycle test with std::size.
// The last entry is a second lock request made by the same process on a new descriptor.
const Visitor VISITORS[] = {
    {"plain read-only open", [](const std::string& path) { return _posix_open(path.c_str(), O_RDONLY, 0); }},
    {"open without a lock",
     [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDONLY, POSIX_SHARE_NO_LOCK, 0); }},
    {"open testing for a lock",
     [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDONLY, POSIX_SHARE_TEST_ONLY, 0); }},
    {"open with a read lock",
     [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0); }},
    {"open with a write lock",
     [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0); }},
    {"lockf on a second open", HOLDERS[1].lock},
};

// Each test gets a new directory and a small file at path. path is not const because one test
// rewrites the file between cases.
class ProcessLocks : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.write_file("locked.ini", "[a]\nk=1\n");
};

// Every holder is paired with every visitor, 2 × 6 = 12 runs. In plain POSIX, closing any
// descriptor of a file drops all of the process's record locks on it. Here, the visitor's close
// must leave the holder's write lock in place until the holder itself closes.
TEST_F(ProcessLocks, ASecondDescriptorThatComesAndGoesLeavesTheLockUntilTheHolderCloses) {
    for (const Holder& holder : HOLDERS) {
        for (const Visitor& visitor : VISITORS) {
            SCOPED_TRACE(testing::Message() << holder.what << ", then " << visitor.what);
            const int free_before = lowest_free_fd();
            const int held = holder.lock(path);
            ASSERT_GE(held, 0);
            const int second = visitor.open(path);
            ASSERT_GE(second, 0);
            // A reader in another process is refused even when the visitor itself asked only for a
            // read lock or for no lock, so the visitor never weakens the write lock.
            EXPECT_EQ(other_reader(path), "refused");
            EXPECT_EQ(_posix_close(second), 0);
            EXPECT_EQ(other_writer(path), "refused");
            EXPECT_EQ(other_reader(path), "refused");
            EXPECT_EQ(_posix_close(held), 0);
            EXPECT_EQ(other_writer(path), "opens");
            // Closes that were put off while the lock was held must all be carried out by the
            // holder's close; otherwise the lowest free number would be higher than before.
            EXPECT_EQ(lowest_free_fd(), free_before);
        }
    }
}

TEST_F(ProcessLocks, ManyOpensAndClosesBesideAHeldLockKeepOnlyAFewDescriptors) {
    constexpr int CYCLES = 5000;
    for (const Holder& holder : HOLDERS) {
        SCOPED_TRACE(holder.what);
        const int baseline = open_descriptor_count();
        const int held = holder.lock(path);
        ASSERT_GE(held, 0);
        for (int cycle = 0; cycle < CYCLES; ++cycle) {
            // The 5000 cycles rotate through all six visitors, so each way of opening is closed
            // about 833 times while the lock is held.
            const int visitor = VISITORS[cycle % std::size(VISITORS)].open(path);
            ASSERT_GE(visitor, 0) << "cycle " << cycle;
            ASSERT_EQ(_posix_close(visitor), 0);
        }
        // The holder's descriptor, and one put off for each way of opening.
        EXPECT_LE(open_descriptor_count(), baseline + 4);
        // Another process still sees the lock, held by this one.
        const pid_t holder_pid = ::getpid();
        // getpid is read before the fork, because in the child it would return the child's own
        // pid. The child queries the whole file: a zeroed flock has l_start 0 and l_len 0. F_GETLK
        // fills in the conflicting lock and its owner. The child returns 0 only for a write lock
        // owned by the parent, 2 if the open or the query fails, and 1 otherwise.
        EXPECT_EQ(run_forked([&] {
                      const int fd = ::open(path.c_str(), O_RDONLY);
                      struct flock lock = {};
                      lock.l_type = F_WRLCK;
                      lock.l_whence = SEEK_SET;
                      if (fd < 0 || ::fcntl(fd, F_GETLK, &lock) != 0) return 2;
                      return lock.l_type == F_WRLCK && lock.l_pid == holder_pid ? 0 : 1;
                  }),
                  0);
        EXPECT_EQ(_posix_close(held), 0);
        // Back to the baseline exactly, so no descriptor whose close was put off outlives the
        // lock.
        EXPECT_EQ(open_descriptor_count(), baseline);
        EXPECT_EQ(other_writer(path), "opens");
    }
}

// A descriptor of path opened with put_off_flags is closed while the lock is
// held; then path (or another file) is opened with flags.
struct ReopenCase {
    const char* what;
    int put_off_flags;
    bool other_file;
    int flags;
    bool takes_the_descriptor_put_off;
};

// Only the first three cases reuse the descriptor: the same file, with flags that match, where
// adding O_CREAT to an existing file still counts as a match. A difference in O_NONBLOCK,
// O_APPEND, O_NOFOLLOW or O_TRUNC, or a different file, gives a new descriptor.
const ReopenCase REOPEN_CASES[] = {
    {"read-only, then read-only", O_RDONLY, false, O_RDONLY, true},
    {"read-write, then read-write creating", O_RDWR, false, O_RDWR | O_CREAT, true},
    {"not blocking, then not blocking", O_RDONLY | O_NONBLOCK, false, O_RDONLY | O_NONBLOCK, true},
    {"read-only, then another file", O_RDONLY, true, O_RDONLY, false},
    {"read-only, then read-write", O_RDONLY, false, O_RDWR, false},
    {"read-only, then not blocking", O_RDONLY, false, O_RDONLY | O_NONBLOCK, false},
    {"appending, then read-write", O_RDWR | O_APPEND, false, O_RDWR, false},
    {"read-only, then not following a link", O_RDONLY, false, O_RDONLY | O_NOFOLLOW, false},
    {"read-write, then truncating", O_RDWR, false, O_RDWR | O_TRUNC, false},
    {"read-write, then exclusive", O_RDWR, false, O_RDWR | O_CREAT | O_EXCL, false},
};

TEST_F(ProcessLocks, AnOpenTakesADescriptorPutOffOnlyForTheSameFileAndFlags) {
    const std::string other = dir.write_file("other.ini", "");
    for (const ReopenCase& c : REOPEN_CASES) {
        SCOPED_TRACE(c.what);
        const int baseline = open_descriptor_count();
        const int held = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
        ASSERT_GE(held, 0);
        const int put_off = _posix_open(path.c_str(), c.put_off_flags, 0);
        ASSERT_GE(put_off, 0);
        // Reading one byte moves put_off's offset to 1. When the descriptor is reused, the check
        // below expects offset 0, so reuse must rewind it.
        char byte = 0;
        ASSERT_EQ(_posix_read(put_off, &byte, 1), 1);
        ASSERT_EQ(_posix_close(put_off), 0);
        // The close reported success, yet the descriptor is still open: the held write lock made
        // the close be put off.
        ASSERT_TRUE(is_open(put_off));

        // The mode 0600 only matters if O_CREAT creates a file; both files already exist here.
        const int opened = _posix_open((c.other_file ? other : path).c_str(), c.flags, 0600);
        // O_EXCL on an existing file must fail with EEXIST rather than hand back the descriptor
        // that was put off.
        if ((c.flags & O_EXCL) != 0) {
            EXPECT_EQ(opened, -1);
            EXPECT_EQ(errno, EEXIST);
        } else {
            ASSERT_GE(opened, 0);
            EXPECT_EQ(opened == put_off, c.takes_the_descriptor_put_off);
            EXPECT_EQ(_posix_lseek(opened, 0, SEEK_CUR), 0);
            EXPECT_EQ(_posix_close(opened), 0);
        }
        EXPECT_EQ(_posix_close(held), 0);
        // When the descriptor was not reused, the holder's close must release it too.
        EXPECT_EQ(open_descriptor_count(), baseline);
        EXPECT_EQ(other_writer(path), "opens");
        // The O_TRUNC case empties the file, and the following case reads one byte from it, so the
        // content is written again for each case.
        path = dir.write_file("locked.ini", "[a]\nk=1\n");
    }
}

TEST_F(ProcessLocks, AnOpenNeverTakesADescriptorPutOffWithoutCloseOnExec) {
    for (int flags : {O_RDONLY, O_RDONLY | O_CLOEXEC}) {
        SCOPED_TRACE(flags == O_RDONLY ? "open" : "open asking for O_CLOEXEC");
        const int baseline = open_descriptor_count();
        const int held = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
        ASSERT_GE(held, 0);
        // The caller hands this descriptor to a program it runs, then closes it.
        const int handed_on = _posix_open(path.c_str(), O_RDONLY, 0);
        ASSERT_GE(handed_on, 0);
        // Clearing FD_CLOEXEC makes the descriptor pass to a program that is executed. A
        // descriptor in that state must not be given back out, even to an open with the same
        // flags.
        ASSERT_EQ(::fcntl(handed_on, F_SETFD, 0), 0);
        ASSERT_EQ(_posix_close(handed_on), 0);
        ASSERT_TRUE(is_open(handed_on));

        const int opened = _posix_open(path.c_str(), flags, 0);
        ASSERT_GE(opened, 0);
        // The descriptor was put off but lacks close-on-exec, so a matching open still gets a new
        // number.
        EXPECT_NE(opened, handed_on);
        // Both runs expect FD_CLOEXEC on the new descriptor, including the run that opens with
        // O_RDONLY alone.
        EXPECT_EQ(::fcntl(opened, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        EXPECT_EQ(_posix_close(opened), 0);
        EXPECT_EQ(_posix_close(held), 0);
        EXPECT_EQ(open_descriptor_count(), baseline);
    }
}

// The writer and the reader both belong to this process. When the writer closes, the process's
// lock drops to a read lock rather than going away, so other readers get in and other writers stay
// out.
TEST_F(ProcessLocks, WhenTheWriterLetsGoTheProcessKeepsTheReadLockOfItsReaders) {
    const int free_before = lowest_free_fd();
    const int writer = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(_posix_close(writer), 0);
    EXPECT_EQ(other_reader(path), "opens");
    EXPECT_EQ(other_writer(path), "refused");
    EXPECT_EQ(_posix_close(reader), 0);
    EXPECT_EQ(other_writer(path), "opens");
    EXPECT_EQ(lowest_free_fd(), free_before);
}

// What another process finds on the bytes from start to the end of the
// whole-file lock range: "free", "read-locked", "write-locked", or the step
// that failed.
std::string lock_seen_from(const std::string& path, int64_t start) {
    const int status = run_forked([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = FILE_LOCK_RANGE_END - start;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &lock) != 0) return 3;
        return lock.l_type == F_UNLCK ? 0 : lock.l_type == F_RDLCK ? 1 : 2;
    });
    const char* const seen[] = {"free", "read-locked", "write-locked"};
    return status >= 0 && status < 3 ? seen[status] : "fails with status " + std::to_string(status);
}

// fcntl(fd, F_SETLK) through the seam, for a lock of type over the
// whole-file lock range: the system call a lock request makes.
int set_whole_file_lock(int fd, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_len = FILE_LOCK_RANGE_END;
    return posix_syscalls.fcntl_lock(fd, F_SETLK, &lock);
}

// In another process: holds a write lock on the bytes from 0 to 49.
int lock_the_first_fifty_bytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 50;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1;
}

// Each case gives the range the writer's lock is expected to cover, from locked_from up to
// locked_to, and whether the reader opens before or after the writer.
TEST_F(ProcessLocks, WhenTheLastWriterLetsGoTheBytesItWriteLockedStayReadLockedForTheReaders) {
    const struct {
        const char* what;
        std::function<int(const std::string&)> take_write_lock;
        int64_t locked_from;
        int64_t locked_to;
        bool other_process_locks_the_bytes_before;
        bool reader_first;
    } cases[] = {
        {"a share-mode writer open for writing only",
         [](const std::string& path) { return _posix_sopen(path.c_str(), O_WRONLY, SHARE_WRITE, 0); }, 0,
         FILE_LOCK_RANGE_END, false, false},
        {"a share-mode writer open for writing only, after the reader",
         [](const std::string& path) { return _posix_sopen(path.c_str(), O_WRONLY, SHARE_WRITE, 0); }, 0,
         FILE_LOCK_RANGE_END, false, true},
        {"lockf from a later position, another process locking bytes before it",
         [](const std::string& path) {
             const int fd = _posix_open(path.c_str(), O_RDWR, 0);
             // Length 0 from offset 100 locks byte 100 through the end of the lock range. The
             // function returns -1 if the seek or the lock fails.
             return _posix_lseek(fd, 100, SEEK_SET) == 100 && _posix_lockf(fd, F_TLOCK, 0) == 0 ? fd : -1;
         },
         100, FILE_LOCK_RANGE_END, true, false},
        {"lockf of ten bytes from a later position",
         [](const std::string& path) {
             const int fd = _posix_open(path.c_str(), O_RDWR, 0);
             // Length 10 from offset 100 locks bytes 100 to 109, so a query from 110 must find
             // them free.
             return _posix_lseek(fd, 100, SEEK_SET) == 100 && _posix_lockf(fd, F_TLOCK, 10) == 0 ? fd : -1;
         },
         100, 110, true, false},
        {"lockf of the ten bytes before position 110",
         [](const std::string& path) {
             const int fd = _posix_open(path.c_str(), O_RDWR, 0);
             // For lockf, a negative length locks the bytes before the offset: from 110 with -10
             // gives bytes 100 to 109, the same range as the case before.
             return _posix_lseek(fd, 110, SEEK_SET) == 110 && _posix_lockf(fd, F_TLOCK, -10) == 0 ? fd : -1;
         },
         100, 110, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int free_before = lowest_free_fd();
        // Bytes 0 to 49, held by another process, lie before locked_from 100, so they stay outside
        // every query this case makes.
        std::optional<ForkedHolder> bytes_before;
        if (c.other_process_locks_the_bytes_before) {
            bytes_before.emplace([&] { return lock_the_first_fifty_bytes(path); });
            ASSERT_TRUE(bytes_before->ready());
        }
        const auto open_reader = [&] { return _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0); };
        const int early_reader = c.reader_first ? open_reader() : -1;
        const int writer = c.take_write_lock(path);
        ASSERT_GE(writer, 0);
        const int reader = c.reader_first ? early_reader : open_reader();
        ASSERT_GE(reader, 0);
        // While the writer is open, its range reads as write-locked, because the reader's read
        // lock belongs to the same process.
        EXPECT_EQ(lock_seen_from(path, c.locked_from), "write-locked");
        EXPECT_EQ(_posix_close(writer), 0);
        EXPECT_EQ(lock_seen_from(path, c.locked_from), "read-locked");
        // Worked example: after the ten-byte lockf at 100 closes, the query from 100 reads
        // read-locked and the query from 110 reads free. The read lock that remains covers only
        // the bytes the writer had write-locked.
        if (c.locked_to != FILE_LOCK_RANGE_END) {
            EXPECT_EQ(lock_seen_from(path, c.locked_to), "free");
        }
        EXPECT_EQ(_posix_close(reader), 0);
        EXPECT_EQ(lock_seen_from(path, c.locked_from), "free");
        EXPECT_EQ(lowest_free_fd(), free_before);
    }
}

// The lambda passed to take_process_lock makes the system call. Here it takes the kernel lock,
// then spins until record is set, which holds the request open while the main thread acts.
TEST_F(ProcessLocks, AWriterClosingWhileARequestIsMadeLeavesTheLockAsThatRequestEndsIt) {
    // The request of another thread takes its lock in the kernel, then waits
    // before it is recorded; meanwhile a writer takes the write lock and closes.
    const struct {
        const char* what;
        bool exclusive;
        const char* seen_at_the_end;
    } cases[] = {
        {"a write request: its writer holds the write lock", true, "write-locked"},
        {"a read request: the write lock becomes a read lock", false, "read-locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int free_before = lowest_free_fd();
        const int requester = _posix_open(path.c_str(), c.exclusive ? O_RDWR : O_RDONLY, 0);
        ASSERT_GE(requester, 0);
        WaitWatch watch;
        std::atomic<bool> record{false};
        // -2 is neither 0 nor -1, so a result that was never written shows up as a failure.
        int requested = -2;
        std::thread request([&] {
            requested = take_process_lock(requester, c.exclusive, false, [&] {
                const int taken = set_whole_file_lock(requester, c.exclusive ? F_WRLCK : F_RDLCK);
                WaitWatch::note(&record);
                while (!record)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return taken;
            });
        });
        ASSERT_TRUE(watch.await(1, &record));
        // The writer opens and closes inside the request's window. Its close must not undo the
        // lock that the request has already taken in the kernel.
        const int writer = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
        EXPECT_GE(writer, 0);
        EXPECT_EQ(_posix_close(writer), 0);
        record = true;
        request.join();
        // In the write case the requester keeps the write lock. In the read case the writer's
        // write lock, once released, leaves the read lock the request asked for.
        EXPECT_EQ(requested, 0);
        EXPECT_EQ(lock_seen_from(path, 0), c.seen_at_the_end);
        EXPECT_EQ(_posix_close(requester), 0);
        EXPECT_EQ(lock_seen_from(path, 0), "free");
        EXPECT_EQ(lowest_free_fd(), free_before);
    }
}

TEST_F(ProcessLocks, TheWriteLocksOfTwoRequestsMadeAtOnceBothBecomeReadLocks) {
    const int free_before = lowest_free_fd();
    // The first request locks the whole file and waits before it is recorded;
    // meanwhile the second locks bytes 100 to 109 and is recorded first.
    const int whole = _posix_open(path.c_str(), O_RDWR, 0);
    const int from_100 = _posix_open(path.c_str(), O_RDWR, 0);
    ASSERT_GE(whole, 0);
    ASSERT_GE(from_100, 0);
    WaitWatch watch;
    std::atomic<bool> record{false};
    int requested = -2;
    // The whole-file write request stays open in the callback while from_100 locks bytes 100 to
    // 109 and is recorded first.
    std::thread request([&] {
        requested = take_process_lock(whole, true, false, [&] {
            const int taken = set_whole_file_lock(whole, F_WRLCK);
            WaitWatch::note(&record);
            while (!record)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return taken;
        });
    });
    ASSERT_TRUE(watch.await(1, &record));
    EXPECT_EQ(_posix_lseek(from_100, 100, SEEK_SET), 100);
    EXPECT_EQ(_posix_lockf(from_100, F_TLOCK, 10), 0);
    record = true;
    request.join();
    EXPECT_EQ(requested, 0);
    // The reader opens while both write locks are still held. Then both writers close, and at 0,
    // at 100 and at 110 the process must be left with read locks only.
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(_posix_close(from_100), 0);
    EXPECT_EQ(_posix_close(whole), 0);
    EXPECT_EQ(lock_seen_from(path, 0), "read-locked");
    EXPECT_EQ(lock_seen_from(path, 100), "read-locked");
    EXPECT_EQ(lock_seen_from(path, 110), "read-locked");
    EXPECT_EQ(_posix_close(reader), 0);
    EXPECT_EQ(lock_seen_from(path, 0), "free");
    EXPECT_EQ(lowest_free_fd(), free_before);
}

TEST_F(ProcessLocks, AWriterAskingForAReadLockStaysTheWriter) {
    const int first = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
    ASSERT_GE(first, 0);
    const int second = _posix_open(path.c_str(), O_RDWR, 0);
    ASSERT_GE(second, 0);
    // lockf succeeds because the first descriptor's write lock belongs to the same process, so the
    // kernel sees no conflict.
    ASSERT_EQ(_posix_lockf(second, F_TLOCK, 0), 0);
    bool asked = false;
    // A read request on a descriptor of a process that holds a write lock returns 0 without
    // calling the callback, so no system call is made that would turn the write lock into a read
    // lock.
    EXPECT_EQ(take_process_lock(second, false, false,
                                [&] {
                                    asked = true;
                                    return 0;
                                }),
              0);
    EXPECT_FALSE(asked) << "the process's write lock covers a read lock";
    // The second descriptor still holds the write lock the first one took.
    EXPECT_EQ(_posix_close(first), 0);
    EXPECT_EQ(other_reader(path), "refused");
    EXPECT_EQ(_posix_close(second), 0);
    EXPECT_EQ(other_reader(path), "opens");
}

// Put in place of posix_syscalls.lockf by ScopedOverride: every call fails with EAGAIN, as a call
// refused by the system would.
int refuse_lockf(int, int, off_t) {
    errno = EAGAIN;
    return -1;
}

TEST_F(ProcessLocks, AFailedWriteRequestBesideAReadLockClosesNoDescriptorPutOff) {
    const int free_before = lowest_free_fd();
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0);
    ASSERT_GE(reader, 0);
    const int put_off = _posix_open(path.c_str(), O_RDONLY, 0);
    ASSERT_GE(put_off, 0);
    // The reader's read lock is held, so this close is put off and put_off stays open.
    ASSERT_EQ(_posix_close(put_off), 0);
    const int requester = _posix_open(path.c_str(), O_RDWR, 0);
    ASSERT_GE(requester, 0);
    {
        // The override lasts until the end of the braces. Within it the write request fails, and
        // the process still holds the reader's read lock.
        ScopedOverride refuse(posix_syscalls.lockf, &refuse_lockf);
        EXPECT_EQ(_posix_lockf(requester, F_TLOCK, 0), -1);
        EXPECT_EQ(errno, EAGAIN);
    }
    // Closing the descriptor put off would drop the reader's lock.
    EXPECT_TRUE(is_open(put_off));
    EXPECT_EQ(other_writer(path), "refused");
    EXPECT_EQ(_posix_close(requester), 0);
    EXPECT_EQ(_posix_close(reader), 0);
    EXPECT_EQ(other_writer(path), "opens");
    EXPECT_EQ(lowest_free_fd(), free_before);
}

TEST_F(ProcessLocks, ADescriptorClosedWhileARequestIsMadeKeepsTheLockTheRequestTakes) {
    const int free_before = lowest_free_fd();
    const int requester = _posix_open(path.c_str(), O_RDWR, 0);
    const int visitor = _posix_open(path.c_str(), O_RDONLY, 0);
    ASSERT_GE(requester, 0);
    ASSERT_GE(visitor, 0);
    // The callback closes visitor after the kernel lock is in place. That close must be put off,
    // because a real close would drop the lock the request just took.
    EXPECT_EQ(take_process_lock(requester, true, false,
                                [&] {
                                    const int taken = set_whole_file_lock(requester, F_WRLCK);
                                    // The lock has taken effect: a close now would drop it.
                                    _posix_close(visitor);
                                    return taken;
                                }),
              0);
    EXPECT_TRUE(is_open(visitor));
    EXPECT_EQ(other_writer(path), "refused");
    EXPECT_EQ(_posix_close(requester), 0);
    EXPECT_EQ(other_writer(path), "opens");
    // The requester's close also carries out the close of visitor that was put off, so the lowest
    // free number returns to where it was.
    EXPECT_EQ(lowest_free_fd(), free_before);
}

// The reader's read lock is held first, then the writer turns the process's lock into a write
// lock. Closing the reader must leave that write lock in place.
TEST_F(ProcessLocks, AReaderThatComesFirstLetsTheWriterTakeTheWriteLock) {
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0);
    ASSERT_GE(reader, 0);
    const int writer = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(other_reader(path), "refused");
    EXPECT_EQ(_posix_close(reader), 0);
    EXPECT_EQ(other_reader(path), "refused");
    EXPECT_EQ(_posix_close(writer), 0);
    EXPECT_EQ(other_writer(path), "opens");
}

TEST_F(ProcessLocks, AForkedChildHoldsNoneOfItsParentsLocks) {
    const int held = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
    ASSERT_GE(held, 0);
    // The child's record starts empty: its own lock request goes to the
    // system, which refuses it while the parent holds the lock.
    EXPECT_EQ(other_writer(path), "refused");
    EXPECT_EQ(run_forked([&] {
                  const int plain = _posix_open(path.c_str(), O_RDWR, 0);
                  // The child returns 1 if the open fails or the lock is granted. A refusal must
                  // give EAGAIN or EACCES, the two errors lockf may report for F_TLOCK.
                  if (plain < 0 || _posix_lockf(plain, F_TLOCK, 0) == 0) return 1;
                  return errno == EAGAIN || errno == EACCES ? 0 : 2;
              }),
              0);
    EXPECT_EQ(_posix_close(held), 0);
}

TEST_F(ProcessLocks, AReadLockHolderWhoseFailedRequestIsFollowedByAnOpenAndCloseStillKeepsWritersOut) {
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, SHARE_READ, 0);
    ASSERT_GE(reader, 0);
    // A write lock on a read-only descriptor: the request fails.
    EXPECT_EQ(_posix_lockf(reader, F_TLOCK, 0), -1);
    EXPECT_EQ(errno, EBADF);
    const int visitor = _posix_open(path.c_str(), O_RDONLY, 0);
    ASSERT_GE(visitor, 0);
    EXPECT_EQ(_posix_close(visitor), 0);
    // After the failed request and the visitor's open and close, the read lock remains: writers
    // are refused, while readers still get in.
    EXPECT_EQ(other_writer(path), "refused");
    EXPECT_EQ(other_reader(path), "opens");
    EXPECT_EQ(_posix_close(reader), 0);
    EXPECT_EQ(other_writer(path), "opens");
}

// The descriptor closed_during_request closes while the request is made; the request then fails.
int closed_during_request = -1;
// Closes the descriptor while the lock request is still being made, then fails the request with
// EAGAIN.
int close_and_refuse(int, int, off_t) {
    _posix_close(closed_during_request);
    errno = EAGAIN;
    return -1;
}

TEST_F(ProcessLocks, ADescriptorClosedWhileARequestIsMadeClosesWhenTheRequestFails) {
    const int free_before = lowest_free_fd();
    closed_during_request = _posix_open(path.c_str(), O_RDONLY, 0);
    const int requester = _posix_open(path.c_str(), O_RDWR, 0);
    ASSERT_GE(closed_during_request, 0);
    ASSERT_GE(requester, 0);
    {
        ScopedOverride refuse(posix_syscalls.lockf, &close_and_refuse);
        EXPECT_EQ(_posix_lockf(requester, F_TLOCK, 0), -1);
        EXPECT_EQ(errno, EAGAIN);
    }
    // Its close was put off while the request was made; the request failed
    // and nothing holds a lock, so it is closed, though the requester stays open.
    EXPECT_FALSE(is_open(closed_during_request));
    EXPECT_EQ(other_writer(path), "opens");
    EXPECT_EQ(_posix_close(requester), 0);
    EXPECT_EQ(lowest_free_fd(), free_before);
}

TEST_F(ProcessLocks, AForkedChildHoldsNoCopyOfADescriptorWhoseCloseWasPutOff) {
    const int held = _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0);
    ASSERT_GE(held, 0);
    const int put_off = _posix_open(path.c_str(), O_RDONLY, 0);
    ASSERT_GE(put_off, 0);
    ASSERT_EQ(_posix_close(put_off), 0);
    ASSERT_TRUE(is_open(put_off));
    // A descriptor whose close was put off must not be open in a forked child, so the child
    // returns 0 only when it finds put_off closed.
    EXPECT_EQ(run_forked([&] { return is_open(put_off) ? 1 : 0; }), 0);
    EXPECT_EQ(_posix_close(held), 0);
    // The holder's close finally closes put_off in the parent as well.
    EXPECT_FALSE(is_open(put_off));
}

TEST_F(ProcessLocks, ThreadsTakingAndClosingLocksOnOneFileLeaveNothingHeldOrOpen) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 300;
    const int free_before = lowest_free_fd();
    // Each thread writes only its own element of failures, so the threads never write the same
    // counter.
    std::vector<int> failures(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
                // Threads of one process never conflict on record locks. Each round's lock and
                // second open must succeed even while another thread holds a lock on the same
                // file, and any failure counts.
                const int held = HOLDERS[(t + round) % 2].lock(path);
                const int second = VISITORS[(t + round) % 6].open(path);
                if (held < 0 || second < 0) ++failures[t];
                if (second >= 0 && _posix_close(second) != 0) ++failures[t];
                if (held >= 0 && _posix_close(held) != 0) ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(THREADS, 0));
    EXPECT_EQ(other_writer(path), "opens");
    EXPECT_EQ(lowest_free_fd(), free_before);
}

TEST_F(ProcessLocks, AFileMutexKeepsOtherThreadsOutButNotTheThreadHoldingIt) {
    const int first = _posix_open(path.c_str(), O_RDONLY, 0);
    const int second = _posix_open(path.c_str(), O_RDWR, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    std::atomic<bool> other_thread_holds{false};
    std::thread other;
    {
        const InodeMutexHold outer(first);
        // The second descriptor names the same file, so it reaches the same mutex, which its
        // holding thread may take again.
        const InodeMutexHold nested(second);  // the same file: taken again, no wait
        ASSERT_TRUE(outer.held());
        ASSERT_TRUE(nested.held());
        const WaitWatch watch;
        other = std::thread([&] {
            const InodeMutexHold hold(second);
            other_thread_holds = hold.held();
        });
        // The other thread must still be waiting for the mutex while this scope holds it.
        EXPECT_TRUE(watch.await(1));
        EXPECT_FALSE(other_thread_holds);
    }
    other.join();
    // Once both holds are gone, the other thread gets the mutex.
    EXPECT_TRUE(other_thread_holds);
    EXPECT_EQ(_posix_close(first), 0);
    EXPECT_EQ(_posix_close(second), 0);
    errno = 0;
    // An invalid descriptor gives no hold and sets errno to EBADF.
    EXPECT_FALSE(InodeMutexHold(-1).held());
    EXPECT_EQ(errno, EBADF);
}

TEST_F(ProcessLocks, AForkedChildTakesAFileMutexThatAnotherThreadOfItsParentHeld) {
    const int fd = _posix_open(path.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // This thread holds the mutex until release is set. The forked child has no copy of that
    // thread, so in the child nothing would ever release the mutex.
    std::thread holder([&] {
        const InodeMutexHold hold(fd);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(run_forked([&] {
                  ::alarm(30);  // a child that waits for the holder, gone in it, is killed
                  // The child expects to take the mutex even though, in the parent, another thread
                  // holds it at the moment of the fork.
                  return InodeMutexHold(fd).held() ? 0 : 1;
              }),
              0);
    release = true;
    holder.join();
    EXPECT_EQ(_posix_close(fd), 0);
}

}  // namespace
