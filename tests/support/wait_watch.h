// Signals that a thread has begun to wait, for tests that assert what has not
// happened yet while it waits: they wait for the signal, never sleep for a
// while and hope, so a loaded machine cannot make them pass without testing.
#pragma once

// While it lives, counts every wait the process begins on an lwp mutex held
// by another thread or on an lwp condition (through lwp_wait_observer), and
// every wait a test's stand-in for a system call reports with note. One at a
// time; safe to note from any thread, in a forked child too.
class WaitWatch {
public:
    WaitWatch();
    ~WaitWatch();
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    // Reports a wait begun on what (a seam stand-in about to block, say).
    static void note(const void* what);

    // Waits until count waits on what (on anything, when NULL) have begun
    // since the watch was made. False when they have not after 30 seconds.
    bool await(int count, const void* what = nullptr) const;

    // The number of waits on what (on anything, when NULL) begun so far.
    int count(const void* what = nullptr) const;
};
