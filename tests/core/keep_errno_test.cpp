/*
 * Checks that keeping_errno runs its step once, returns the step's result and puts errno back to
 * the value it had before the step.
 */
#include "core/keep_errno.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(KeepingErrno, TheStepRunsAndErrnoIsPutBack) {
    errno = ENOSPC;
    int calls = 0;
    keeping_errno([&] {
        ++calls;
        errno = EBADF;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errno, ENOSPC);
}

TEST(KeepingErrno, TheStepsResultIsReturned) {
    errno = EIO;
    EXPECT_EQ(keeping_errno([] {
                  errno = ENOENT;
                  return 42;
              }),
              42);
    EXPECT_EQ(errno, EIO);
}
