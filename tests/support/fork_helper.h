// Second processes for tests of per-process state such as record locks.
#pragma once

#include <functional>
#include <sys/types.h>

// Runs `body` in a forked child and waits for it. Returns the child's exit
// status (body's result), or 128 + the signal number when a signal ended it.
int run_forked(const std::function<int()>& body);

// A child process that runs `setup`, then holds whatever it set up (a lock, an
// open descriptor) until release() or destruction, and then exits.
class ForkedHolder {
public:
    // Forks and waits until the child's setup has run. setup returns 0 on success.
    explicit ForkedHolder(const std::function<int()>& setup);
    ~ForkedHolder();
    ForkedHolder(const ForkedHolder&) = delete;
    ForkedHolder& operator=(const ForkedHolder&) = delete;

    // True when the child's setup returned 0.
    bool ready() const { return setup_result_ == 0; }

    // Lets the child exit and waits for it.
    void release();

private:
    pid_t pid_ = -1;
    int release_fd_ = -1;
    int setup_result_ = -1;
};
