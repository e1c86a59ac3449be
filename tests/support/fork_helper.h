// Second processes for tests of per-process state such as record locks.
#pragma once

#include <functional>
#include <sys/types.h>

// Flushes every stdio stream (so no buffered text is written twice) and forks.
// Returns 0 in the child and the child's id in the parent; a failed fork
// stops the test run.
pid_t checked_fork();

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

// A child process that runs `body` while the test goes on. body calls the
// function it is given once it is ready (holds a lock, say); the constructor
// returns after that call, or after the child ended without making it.
class ForkedChild {
public:
    using Body = std::function<int(const std::function<void()>& signal_ready)>;

    explicit ForkedChild(const Body& body);

    // Kills a child still running (so a failed test never hangs on it) and waits for it.
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // True when body signalled that it was ready.
    bool ready() const { return ready_; }

    // Sends signal to the child.
    void kill(int signal);

    // Waits for the child. Returns its exit status (body's result), or 128 +
    // the signal number when a signal ended it; the same answer on later calls.
    int wait();

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    int status_ = -1;
};
