// Record locks belong to the process: no close or open of one descriptor may
// drop or weaken the lock that another descriptor of the process holds.
// Seen from a second process.
#include "core/posixio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

constexpr int SHARE_WRITE = 0x10;
constexpr int SHARE_READ = 0x20;

// The lowest descriptor number free now; equal before and after shows nothing leaked.
int lowest_free_fd() {
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

// What another process gets when it opens path with _posix_sopen: "opens",
// "refused" (EAGAIN) or the errno.
std::string other_process_open(const std::string& path, int flags, int share) {
    const int status = run_forked([&] {
        const int fd = _posix_sopen(path.c_str(), flags, share, 0);
        if (fd >= 0) return 0;
        return errno == EAGAIN ? 1 : 2;
    });
    return status == 0 ? "opens" : status == 1 ? "refused" : "fails with status " + std::to_string(status);
}

std::string other_writer(const std::string& path) { return other_process_open(path, O_RDWR, SHARE_WRITE); }
std::string other_reader(const std::string& path) { return other_process_open(path, O_RDONLY, SHARE_READ); }

// The two ways the library takes a write lock: the share-mode open, and lockf
// on a plain open.
struct Holder {
    const char* what;
    std::function<int(const std::string&)> lock;
};

const Holder HOLDERS[] = {
    {"share-mode open", [](const std::string& path) { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE, 0); }},
    {"lockf",
     [](const std::string& path) {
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

class ProcessLocks : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.write_file("locked.ini", "[a]\nk=1\n");
};

TEST_F(ProcessLocks, ASecondDescriptorThatComesAndGoesLeavesTheLockUntilTheHolderCloses) {
    for (const Holder& holder : HOLDERS) {
        for (const Visitor& visitor : VISITORS) {
            SCOPED_TRACE(testing::Message() << holder.what << ", then " << visitor.what);
            const int free_before = lowest_free_fd();
            const int held = holder.lock(path);
            ASSERT_GE(held, 0);
            const int second = visitor.open(path);
            ASSERT_GE(second, 0);
            EXPECT_EQ(other_reader(path), "refused");
            EXPECT_EQ(_posix_close(second), 0);
            EXPECT_EQ(other_writer(path), "refused");
            EXPECT_EQ(other_reader(path), "refused");
            EXPECT_EQ(_posix_close(held), 0);
            EXPECT_EQ(other_writer(path), "opens");
            EXPECT_EQ(lowest_free_fd(), free_before);
        }
    }
}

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
                  if (plain < 0 || _posix_lockf(plain, F_TLOCK, 0) == 0) return 1;
                  return errno == EAGAIN || errno == EACCES ? 0 : 2;
              }),
              0);
    EXPECT_EQ(_posix_close(held), 0);
}

TEST_F(ProcessLocks, ThreadsTakingAndClosingLocksOnOneFileLeaveNothingHeldOrOpen) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 300;
    const int free_before = lowest_free_fd();
    std::vector<int> failures(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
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

}  // namespace
