// Threads of one process waiting for a file's lock: one of them at a time in
// the kernel, the others inside the process, and a bounded turn for threads
// that join a lock the process holds.
#include "core/posix/posixio.h"
#include "core/posix/posixlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "platform/hrtime.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/wait_watch.h"

namespace {

constexpr int WAITS_SHARE_WRITE = 0x10;
constexpr int WAITS_SHARE_READ = 0x20;

// What another process gets when it opens path with a share-mode lock:
// "opens" or "refused".
std::string waits_other_process_open(const std::string& path, int flags, int share) {
    return run_forked([&] { return _posix_sopen(path.c_str(), flags, share, 0) >= 0 ? 0 : 1; }) == 0 ? "opens"
                                                                                                     : "refused";
}

// lockf through the seam, counting the calls and the most made at once.
std::atomic<int> lockf_calls{0};
std::atomic<int> lockf_in_kernel{0};
std::atomic<int> lockf_most_in_kernel{0};
int lockf_counted(int fd, int function, off_t size) {
    ++lockf_calls;
    const int now = ++lockf_in_kernel;
    int most = lockf_most_in_kernel.load();
    while (now > most && !lockf_most_in_kernel.compare_exchange_weak(most, now)) {
    }
    WaitWatch::note(&lockf_calls);
    const int result = ::lockf(fd, function, size);
    --lockf_in_kernel;
    return result;
}

class CountedLockf {
public:
    CountedLockf() {
        lockf_calls = 0;
        lockf_in_kernel = 0;
        lockf_most_in_kernel = 0;
    }

private:
    ScopedOverride<int (*)(int, int, off_t)> counting_{posix_syscalls.lockf, &lockf_counted};
};

// A clock that stands still until a test moves it.
std::atomic<hrtime_t> frozen_now{0};
hrtime_t frozen_clock() { return frozen_now.load(); }

class FrozenClock {
public:
    FrozenClock() { set_hrtime_source_for_testing(&frozen_clock); }
    ~FrozenClock() { set_hrtime_source_for_testing(nullptr); }
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

    void advance_milliseconds(unsigned milliseconds) { frozen_now += hrtime_t{milliseconds} * 1000000; }
};

// fcntl(fd, F_SETLKW) through the seam, for a read lock over the whole file:
// the system call a waiting read request makes.
int wait_for_a_read_lock(int fd) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return posix_syscalls.fcntl_lock(fd, F_SETLKW, &lock);
}

class ProcessLockWaits : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.write_file("waited.ini", "[a]\nk=1\n");

    int open_read_write() { return _posix_open(path.c_str(), O_RDWR, 0); }
};

TEST_F(ProcessLockWaits, TwoThreadsWaitingForAnotherProcesssLockNeverWaitInTheKernelAtOnce) {
    ForkedHolder holder([&] { return _posix_sopen(path.c_str(), O_RDWR, WAITS_SHARE_WRITE, 0) >= 0 ? 0 : 1; });
    ASSERT_TRUE(holder.ready());
    WaitWatch watch;
    const CountedLockf counted;
    int fds[2] = {-1, -1};
    int results[2] = {-2, -2};
    const auto request = [&](int which) {
        fds[which] = open_read_write();
        results[which] = _posix_lockf(fds[which], F_LOCK, 0);
    };
    std::thread first(request, 0);
    EXPECT_TRUE(watch.await(1, &lockf_calls));
    std::thread second(request, 1);
    // The second waits too: inside the process, or in the kernel beside the first.
    EXPECT_TRUE(watch.await(2));
    EXPECT_EQ(lockf_most_in_kernel.load(), 1);
    holder.release();
    first.join();
    second.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(lockf_calls.load(), 1) << "the second thread holds the lock the first one took";
    EXPECT_EQ(waits_other_process_open(path, O_RDONLY, WAITS_SHARE_READ), "refused");
    EXPECT_EQ(_posix_close(fds[0]), 0);
    EXPECT_EQ(_posix_close(fds[1]), 0);
    EXPECT_EQ(waits_other_process_open(path, O_RDWR, WAITS_SHARE_WRITE), "opens");
}

TEST_F(ProcessLockWaits, AThreadWaitingInTheKernelKeepsNoOtherThreadFromTheFilesMutex) {
    ForkedHolder holder([&] { return _posix_sopen(path.c_str(), O_RDWR, WAITS_SHARE_WRITE, 0) >= 0 ? 0 : 1; });
    ASSERT_TRUE(holder.ready());
    WaitWatch watch;
    const CountedLockf counted;
    const int waiting_fd = open_read_write();
    int waited = -2;
    std::thread waiting([&] { waited = _posix_lockf(waiting_fd, F_LOCK, 0); });
    EXPECT_TRUE(watch.await(1, &lockf_calls));
    // Reads and rewrites of the process take the file's mutex: they must not
    // wait for as long as another process holds the lock.
    auto mutex_taken = std::async(std::launch::async, [&] {
        const int fd = open_read_write();
        const bool held = InodeMutexHold(fd).held();
        _posix_close(fd);
        return held;
    });
    EXPECT_EQ(mutex_taken.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    holder.release();
    waiting.join();
    EXPECT_TRUE(mutex_taken.get());
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(_posix_close(waiting_fd), 0);
}

// A first request that waits in the kernel (a stand-in the test lets through),
// then a second request from another thread.
struct QueuedCase {
    const char* what;
    bool first_exclusive;
    bool first_takes_the_lock;
    bool second_exclusive;
    bool second_asks_the_kernel;
};

const QueuedCase QUEUED_CASES[] = {
    {"a write lock taken, then a write lock", true, true, true, false},
    {"a write lock taken, then a read lock", true, true, false, false},
    {"a read lock taken, then a read lock", false, true, false, false},
    {"a read lock taken, then a write lock", false, true, true, true},
    {"a request that failed, then a write lock", true, false, true, true},
    {"a request that failed, then a read lock", true, false, false, true},
};

TEST_F(ProcessLockWaits, AQueuedRequestHoldsTheLockTakenBeforeItOnlyWhenThatCoversItElseAsksTheKernel) {
    for (const QueuedCase& c : QUEUED_CASES) {
        SCOPED_TRACE(c.what);
        WaitWatch watch;
        std::atomic<bool> let_through{false};
        std::atomic<int> second_asked{0};
        const int first_fd = open_read_write();
        const int second_fd = open_read_write();
        int first_result = -2;
        int second_result = -2;
        std::thread first([&] {
            first_result = take_process_lock(first_fd, c.first_exclusive, true, [&] {
                WaitWatch::note(&let_through);
                while (!let_through)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (c.first_takes_the_lock) return 0;
                errno = ENOLCK;
                return -1;
            });
        });
        EXPECT_TRUE(watch.await(1, &let_through));
        std::thread second([&] {
            second_result = take_process_lock(second_fd, c.second_exclusive, true, [&] {
                ++second_asked;
                WaitWatch::note(&second_asked);
                return 0;
            });
        });
        // The second waits too: inside the process, or in the kernel beside the first.
        EXPECT_TRUE(watch.await(2));
        EXPECT_EQ(second_asked.load(), 0) << "the second request went to the kernel while the first waited there";
        let_through = true;
        first.join();
        second.join();
        EXPECT_EQ(first_result, c.first_takes_the_lock ? 0 : -1);
        EXPECT_EQ(second_result, 0);
        EXPECT_EQ(second_asked.load(), c.second_asks_the_kernel ? 1 : 0);
        EXPECT_EQ(_posix_close(first_fd), 0);
        EXPECT_EQ(_posix_close(second_fd), 0);
    }
}

// In a child: locks mine, tells the parent, waits for go (end of file on
// go_read), then asks for theirs from two threads at once. Returns 0 when
// both threads took it, 1 when both were told EDEADLK, else 2.
int lock_one_then_the_other(const std::string& mine, const std::string& theirs, int go_read, int go_write,
                            const std::function<void()>& ready) {
    ::alarm(30);
    ::close(go_write);
    const int held = _posix_open(mine.c_str(), O_RDWR, 0);
    if (held < 0 || _posix_lockf(held, F_LOCK, 0) != 0) return 2;
    ready();
    char byte;
    while (::read(go_read, &byte, 1) < 0 && errno == EINTR) {
    }
    int answers[2] = {-1, -1};
    std::vector<std::thread> threads;
    for (int& answer : answers) {
        threads.emplace_back([&] {
            const int fd = _posix_open(theirs.c_str(), O_RDWR, 0);
            answer = fd >= 0 && _posix_lockf(fd, F_LOCK, 0) == 0 ? 0 : errno;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    if (answers[0] == 0 && answers[1] == 0) return 0;
    return answers[0] == EDEADLK && answers[1] == EDEADLK ? 1 : 2;
}

TEST_F(ProcessLockWaits, ADeadlockBetweenTwoProcessesIsStillReportedToEachWaitingThread) {
    const std::string other = dir.write_file("other.ini", "[b]\n");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    ForkedChild first(
        [&](const std::function<void()>& ready) { return lock_one_then_the_other(path, other, go[0], go[1], ready); });
    ForkedChild second(
        [&](const std::function<void()>& ready) { return lock_one_then_the_other(other, path, go[0], go[1], ready); });
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());
    ::close(go[1]);
    ::close(go[0]);
    std::vector<int> statuses = {first.wait(), second.wait()};
    std::sort(statuses.begin(), statuses.end());
    // One process closes the cycle and is told; once it is gone the other takes the file.
    EXPECT_EQ(statuses, (std::vector<int>{0, 1}));
}

TEST_F(ProcessLockWaits, AForkedChildDoesNotWaitBehindARequestOfItsParentsThreads) {
    WaitWatch watch;
    std::atomic<bool> let_through{false};
    const int parent_fd = open_read_write();
    const int child_fd = open_read_write();
    std::thread waiting([&] {
        take_process_lock(parent_fd, true, true, [&] {
            WaitWatch::note(&let_through);
            while (!let_through)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        });
    });
    EXPECT_TRUE(watch.await(1, &let_through));
    EXPECT_EQ(run_forked([&] {
                  ::alarm(30);  // a child waiting for a thread that is not in it is killed
                  return take_process_lock(child_fd, true, true, [] { return 0; }) == 0 ? 0 : 1;
              }),
              0);
    let_through = true;
    waiting.join();
    EXPECT_EQ(_posix_close(parent_fd), 0);
    EXPECT_EQ(_posix_close(child_fd), 0);
}

// How the turn of the process ends in a case below.
enum class TurnEnd { JOINS, TIME };

// In a child: the calling thread takes the lock; the turn ends; the calling
// thread still joins it (it holds the file), and so does another thread's
// request that does not wait; another thread's request that waits waits for
// the process to let go, then takes the lock through the kernel. Returns 0,
// or the step that failed (a wait that never ends is killed by the alarm).
int take_turns(const std::string& path, TurnEnd end) {
    ::alarm(30);
    const CountedLockf counted;
    FrozenClock clock;
    const int held = _posix_open(path.c_str(), O_RDWR, 0);
    if (held < 0 || _posix_lockf(held, F_LOCK, 0) != 0) return 1;
    bool joins_granted = true;
    const auto join_from_another_thread = [&](unsigned joins) {
        std::thread joining([&] {
            for (unsigned join = 0; join < joins; ++join) {
                const int fd = _posix_open(path.c_str(), O_RDWR, 0);
                joins_granted = joins_granted && fd >= 0 && _posix_lockf(fd, F_LOCK, 0) == 0;
                _posix_close(fd);
            }
        });
        joining.join();
    };
    // The bounds as numbers: eight joins, 50 ms.
    if (end == TurnEnd::JOINS) {
        join_from_another_thread(8);
    } else {
        clock.advance_milliseconds(49);
        join_from_another_thread(1);
        clock.advance_milliseconds(1);
    }
    if (!joins_granted || lockf_calls != 1) return 2;
    const int held_again = _posix_open(path.c_str(), O_RDWR, 0);
    if (held_again < 0 || _posix_lockf(held_again, F_LOCK, 0) != 0 || lockf_calls != 1) return 3;

    WaitWatch watch;
    std::atomic<bool> taken{false};
    int late_fd = -1;
    std::thread late([&] {
        late_fd = _posix_open(path.c_str(), O_RDWR, 0);
        taken = _posix_lockf(late_fd, F_LOCK, 0) == 0;
    });
    const bool late_waits = watch.await(1) && !taken;
    bool share_mode_open_joins = false;
    std::thread([&] {
        const int fd = _posix_sopen(path.c_str(), O_RDWR, WAITS_SHARE_WRITE, 0);
        share_mode_open_joins = fd >= 0 && _posix_close(fd) == 0;
    }).join();
    _posix_close(held_again);
    _posix_close(held);
    late.join();
    if (!late_waits) return 4;
    if (!share_mode_open_joins) return 5;
    if (!taken || lockf_calls != 2) return 6;
    return _posix_close(late_fd) == 0 ? 0 : 7;
}

TEST_F(ProcessLockWaits, OtherThreadsJoinAHeldLockForABoundedTurnThenWaitUntilTheProcessLetsGo) {
    for (TurnEnd end : {TurnEnd::JOINS, TurnEnd::TIME}) {
        SCOPED_TRACE(end == TurnEnd::JOINS ? "the turn ends after its joins" : "the turn ends after its time");
        EXPECT_EQ(run_forked([&] { return take_turns(path, end); }), 0);
    }
}

// A thread that asks for a write lock on path with lockf(F_LOCK), after
// checking itself with proceed (when it answers false the thread ends asking
// nothing), and holds the lock until taken() closes it.
class LateRequest {
public:
    LateRequest(
        const std::string& path, const WaitWatch& watch, const std::function<bool()>& proceed = [] { return true; })
        : watch_(watch), waits_before_(watch.count()) {
        thread_ = std::thread([this, path, proceed] {
            if (proceed()) {
                asked_ = true;
                fd_ = _posix_open(path.c_str(), O_RDWR, 0);
                taken_ = _posix_lockf(fd_, F_LOCK, 0) == 0;
            }
            ended_ = true;
        });
    }
    ~LateRequest() {
        if (thread_.joinable()) thread_.join();
    }
    LateRequest(const LateRequest&) = delete;
    LateRequest& operator=(const LateRequest&) = delete;

    // True once the thread asked (proceed answered true).
    bool asked() {
        while (!ended_ && !asked_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return asked_;
    }

    // Waits until the request ended or a wait began. True when it waits inside
    // the process (the turn is over); false when it joined the lock at once.
    bool waits() const {
        while (!ended_ && watch_.count() == waits_before_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !ended_;
    }

    // Waits for the request to end. True when it took the lock; its descriptor is then closed.
    bool taken() {
        thread_.join();
        return taken_ && _posix_close(fd_) == 0;
    }

private:
    const WaitWatch& watch_;
    const int waits_before_;
    std::thread thread_;
    int fd_ = -1;
    std::atomic<bool> asked_{false};
    std::atomic<bool> taken_{false};
    std::atomic<bool> ended_{false};
};

// In a child: the turn opens as the process takes a read lock and ends with
// its time; a write request of the same thread then takes the write lock
// through the kernel, which renews nothing: another thread's request waits.
int upgrade_through_the_kernel(const std::string& path) {
    ::alarm(30);
    const CountedLockf counted;
    FrozenClock clock;
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, WAITS_SHARE_READ, 0);
    if (reader < 0) return 1;
    clock.advance_milliseconds(PROCESS_LOCK_TURN_MILLISECONDS);
    const int writer = _posix_open(path.c_str(), O_RDWR, 0);
    if (writer < 0 || _posix_lockf(writer, F_LOCK, 0) != 0 || lockf_calls != 1) return 2;
    const WaitWatch watch;
    LateRequest late(path, watch);
    if (!late.waits()) return 3;
    _posix_close(writer);
    _posix_close(reader);
    return late.taken() && lockf_calls == 2 ? 0 : 4;
}

// In a child: the process's read lock is joined by other threads until its
// turn is over; a write request waits in the kernel stand-in meanwhile, and
// the readers close. When that request takes the lock, the process takes it
// anew: another thread's request joins at once.
int take_anew_after_joins(const std::string& path) {
    ::alarm(30);
    FrozenClock clock;
    WaitWatch watch;
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, WAITS_SHARE_READ, 0);
    if (reader < 0) return 1;
    bool joins_granted = true;
    std::thread([&] {
        for (unsigned join = 0; join < PROCESS_LOCK_TURN_JOINS; ++join) {
            const int fd = _posix_sopen(path.c_str(), O_RDONLY, WAITS_SHARE_READ, 0);
            joins_granted = joins_granted && fd >= 0 && _posix_close(fd) == 0;
        }
    }).join();
    if (!joins_granted) return 2;
    std::atomic<bool> let_through{false};
    const int writer = _posix_open(path.c_str(), O_RDWR, 0);
    int written = -2;
    std::thread writing([&] {
        written = take_process_lock(writer, true, true, [&] {
            WaitWatch::note(&let_through);
            while (!let_through)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        });
    });
    if (!watch.await(1, &let_through)) return 3;
    _posix_close(reader);
    let_through = true;
    writing.join();
    if (written != 0) return 4;
    LateRequest late(path, watch);
    const bool late_waits = late.waits();
    _posix_close(writer);
    if (late_waits) return 5;
    return late.taken() ? 0 : 6;
}

// In a child: the thread that took the lock joins it again and again; those
// joins are exempt and leave the turn's count as it was, so another thread's
// request still joins at once.
int exempt_joins_uncounted(const std::string& path) {
    ::alarm(30);
    const CountedLockf counted;
    FrozenClock clock;
    const int held = _posix_open(path.c_str(), O_RDWR, 0);
    if (held < 0 || _posix_lockf(held, F_LOCK, 0) != 0) return 1;
    for (unsigned join = 0; join < 2 * PROCESS_LOCK_TURN_JOINS; ++join) {
        const int fd = _posix_open(path.c_str(), O_RDWR, 0);
        if (fd < 0 || _posix_lockf(fd, F_LOCK, 0) != 0 || _posix_close(fd) != 0) return 2;
    }
    const WaitWatch watch;
    LateRequest late(path, watch);
    const bool late_waits = late.waits();
    _posix_close(held);
    if (late_waits) return 3;
    return late.taken() && lockf_calls == 1 ? 0 : 4;
}

int refuse_lockf_waits(int, int, off_t) {
    errno = EAGAIN;
    return -1;
}

// In a child: a read lock whose turn is over; a write request that goes to
// the kernel fails while the reader holds on; the turn stays over, so another
// thread's read request waits until the reader closes.
int turn_kept_after_a_failed_request(const std::string& path) {
    ::alarm(30);
    FrozenClock clock;
    WaitWatch watch;
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, WAITS_SHARE_READ, 0);
    if (reader < 0) return 1;
    clock.advance_milliseconds(PROCESS_LOCK_TURN_MILLISECONDS);
    const int writer = _posix_open(path.c_str(), O_RDWR, 0);
    {
        ScopedOverride refuse(posix_syscalls.lockf, &refuse_lockf_waits);
        if (writer < 0 || _posix_lockf(writer, F_TLOCK, 0) != -1) return 2;
    }
    const int late_fd = _posix_open(path.c_str(), O_RDONLY, 0);
    std::atomic<bool> ended{false};
    int late_result = -2;
    std::thread late([&] {
        late_result = take_process_lock(late_fd, false, true, [&] { return wait_for_a_read_lock(late_fd); });
        ended = true;
    });
    while (!ended && watch.count() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool late_waits = !ended;
    _posix_close(reader);
    late.join();
    _posix_close(writer);
    if (!late_waits) return 3;
    return late_result == 0 && _posix_close(late_fd) == 0 ? 0 : 4;
}

TEST_F(ProcessLockWaits, TheTurnEndsAsCountedFromWhenTheProcessTookTheLock) {
    const struct {
        const char* what;
        int (*run)(const std::string& path);
    } cases[] = {
        {"an upgrade through the kernel renews no turn", &upgrade_through_the_kernel},
        {"the process taking the lock anew starts a new count of joins", &take_anew_after_joins},
        {"joins of a thread that holds the lock are not counted", &exempt_joins_uncounted},
        {"a failed request leaves the turn of a lock still held", &turn_kept_after_a_failed_request},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_forked([&] { return c.run(path); }), 0);
    }
}

// In a child: a thread takes the lock and ends, its descriptor still holding
// it; the turn ends with its time. A thread started later, which may get the
// ended thread's id, holds nothing: its request waits until the process lets
// go. Returns 0; 9 when no later thread got that id (nothing was shown).
int later_thread_with_an_ended_threads_id(const std::string& path) {
    ::alarm(30);
    const CountedLockf counted;
    FrozenClock clock;
    int held = -1;
    pthread_t ended_id{};
    std::thread([&] {
        ended_id = pthread_self();
        held = _posix_open(path.c_str(), O_RDWR, 0);
        if (held >= 0 && _posix_lockf(held, F_LOCK, 0) != 0) held = -1;
    }).join();
    if (held < 0) return 1;
    clock.advance_milliseconds(PROCESS_LOCK_TURN_MILLISECONDS);
    const WaitWatch watch;
    for (int attempt = 0; attempt < 10; ++attempt) {
        LateRequest late(path, watch, [&] { return pthread_equal(pthread_self(), ended_id) != 0; });
        if (!late.asked()) continue;
        const bool late_waits = late.waits();
        _posix_close(held);
        if (!late_waits) return 2;
        return late.taken() && lockf_calls == 2 ? 0 : 3;
    }
    _posix_close(held);
    return 9;
}

TEST_F(ProcessLockWaits, AThreadWithTheIdOfAnEndedHolderIsNotTakenForTheHolder) {
    const int status = run_forked([&] { return later_thread_with_an_ended_threads_id(path); });
    if (status == 9) GTEST_SKIP() << "no thread started later got the ended thread's id";
    EXPECT_EQ(status, 0);
}

TEST_F(ProcessLockWaits, AThreadWaitingForTheTurnToEndDoesNotKeepAClosingWriterFromLeavingItsReadersARead) {
    FrozenClock clock;
    const int writer = _posix_sopen(path.c_str(), O_RDWR, WAITS_SHARE_WRITE, 0);
    ASSERT_GE(writer, 0);
    clock.advance_milliseconds(PROCESS_LOCK_TURN_MILLISECONDS);
    const int reader = _posix_sopen(path.c_str(), O_RDONLY, WAITS_SHARE_READ, 0);
    ASSERT_GE(reader, 0);

    WaitWatch watch;
    const int late_fd = _posix_open(path.c_str(), O_RDONLY, 0);
    int late_result = -2;
    std::thread late(
        [&] { late_result = take_process_lock(late_fd, false, true, [&] { return wait_for_a_read_lock(late_fd); }); });
    EXPECT_TRUE(watch.await(1));
    EXPECT_EQ(_posix_close(writer), 0);
    EXPECT_EQ(waits_other_process_open(path, O_RDONLY, WAITS_SHARE_READ), "opens");
    EXPECT_EQ(waits_other_process_open(path, O_RDWR, WAITS_SHARE_WRITE), "refused");
    EXPECT_EQ(_posix_close(reader), 0);
    late.join();
    EXPECT_EQ(late_result, 0);
    EXPECT_EQ(waits_other_process_open(path, O_RDWR, WAITS_SHARE_WRITE), "refused");
    EXPECT_EQ(_posix_close(late_fd), 0);
    EXPECT_EQ(waits_other_process_open(path, O_RDWR, WAITS_SHARE_WRITE), "opens");
}

}  // namespace
