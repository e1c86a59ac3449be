#include "platform/lwp_mutex.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(counter, 200000);
}
