/*
 * Two threads contending for an lwp mutex are checked for serialisation. The wait observer must
 * report the address a thread is about to block on, a held mutex or a condition, before the test
 * releases it. Later scenarios reuse the same static mutex, so each one frees it before the next
 * begins.
 */
#include "platform/lwp_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(LwpMutex, SerialisesTwoThreads) {
    static lwp_mutex_t mutex;  // zero-initialised static: usable without set-up
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 100000; ++i) {
            LwpMutexLock hold(&mutex);
            ++counter;
        }
    };
    std::thread other(work);
    work();
    other.join();
    // Two runs of 100000 increments each make 200000 only if no increment is lost.
    EXPECT_EQ(counter, 200000);
}

namespace {

// The observer runs on the waiting threads while the test thread reads these, so both are atomic.
std::atomic<const void*> last_waited_for{nullptr};
std::atomic<int> waits_observed{0};
void observe_wait(const void* waited_for) {
    last_waited_for = waited_for;
    ++waits_observed;
}

// Sets lwp_wait_observer for the life of a scope.
class ObservedWaits {
public:
    // The count is reset before the hook goes in, so earlier waits never count. The destructor
    // removes the hook so later tests run without it.
    ObservedWaits() {
        waits_observed = 0;
        lwp_wait_observer = observe_wait;
    }
    ~ObservedWaits() { lwp_wait_observer = nullptr; }
    ObservedWaits(const ObservedWaits&) = delete;
    ObservedWaits& operator=(const ObservedWaits&) = delete;
};

}  // namespace

TEST(LwpMutex, ThreadsAboutToWaitForAHeldMutexOrOnAConditionAreReportedToTheObserver) {
    static lwp_mutex_t mutex;
    static lwp_cond_t cond;
    const ObservedWaits observed;
    // This temporary locks and unlocks within the one statement, and a free mutex must not be
    // reported.
    LwpMutexLock{&mutex};  // free: taken without a wait
    EXPECT_EQ(waits_observed, 0);

    // The test thread holds the mutex, so the waiter must block. The spin ends only once the
    // observer has reported that wait.
    ASSERT_EQ(_lwp_mutex_lock(&mutex), 0);
    std::thread waiter([] { LwpMutexLock hold(&mutex); });
    while (waits_observed == 0)
        std::this_thread::yield();
    EXPECT_EQ(last_waited_for, &mutex);
    ASSERT_EQ(_lwp_mutex_unlock(&mutex), 0);
    waiter.join();

    // woken is written and read only under the mutex; the loop also guards against a wake-up
    // before it is set.
    bool woken = false;
    std::thread sleeper([&] {
        LwpMutexLock hold(&mutex);
        while (!woken)
            _lwp_cond_wait(&cond, &mutex);
    });
    // The spin waits until the sleeper is reported on the condition, so the broadcast reaches a
    // thread that is really waiting.
    while (last_waited_for != &cond)
        std::this_thread::yield();
    {
        // Setting woken under the mutex before the broadcast lets the sleeper see it when it wakes
        // holding the mutex, and so leave its loop.
        LwpMutexLock hold(&mutex);
        woken = true;
        EXPECT_EQ(_lwp_cond_broadcast(&cond), 0);
    }
    sleeper.join();
}
