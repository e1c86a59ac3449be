/*
 * Forks after flushing stdio, so buffered output is not written twice, and reaps children into one
 * status. run_forked returns the exit code, or 128 plus the signal. ForkedHolder's child runs
 * setup, sends one byte, then blocks on the release pipe until the parent closes it. ForkedChild's
 * body gets a callback that sends its ready byte; the constructor waits for that byte or for the
 * child's end.
 */
#include "support/fork_helper.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Mirrors the shell: a child ended by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

pid_t checked_fork() {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::abort();
    }
    return pid;
}

int run_forked(const std::function<int()>& body) {
    pid_t pid = checked_fork();
    if (pid == 0) _exit(body());
    return wait_for(pid);
}

ForkedHolder::ForkedHolder(const std::function<int()>& setup) {
    int ready_pipe[2], release_pipe[2];
    if (pipe2(ready_pipe, O_CLOEXEC) != 0 || pipe2(release_pipe, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::abort();
    }
    pid_ = checked_fork();
    if (pid_ == 0) {
        close(ready_pipe[0]);
        close(release_pipe[1]);
        // Only one byte is sent, so setup's result is taken modulo 256; -1 arrives as 255.
        unsigned char result = static_cast<unsigned char>(setup());
        (void)!write(ready_pipe[1], &result, 1);
        char ignored;
        // The read returns 0 once the parent closes release_fd_ or exits, which is what frees the
        // child.
        while (read(release_pipe[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(ready_pipe[1]);
    close(release_pipe[0]);
    release_fd_ = release_pipe[1];
    unsigned char result = 1;
    ssize_t got;
    while ((got = read(ready_pipe[0], &result, 1)) < 0 && errno == EINTR) {
    }
    close(ready_pipe[0]);
    // -1 when the child ended before writing its byte.
    setup_result_ = got == 1 ? result : -1;
}

ForkedHolder::~ForkedHolder() { release(); }

void ForkedHolder::release() {
    if (pid_ < 0) return;
    close(release_fd_);
    wait_for(pid_);
    pid_ = -1;
}

ForkedChild::ForkedChild(const Body& body) {
    int ready_pipe[2];
    if (pipe2(ready_pipe, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::abort();
    }
    pid_ = checked_fork();
    if (pid_ == 0) {
        close(ready_pipe[0]);
        const int write_end = ready_pipe[1];
        const int result = body([write_end] {
            const char byte = 1;
            (void)!write(write_end, &byte, 1);
        });
        _exit(result);
    }
    close(ready_pipe[1]);
    char byte = 0;
    ssize_t got;
    while ((got = read(ready_pipe[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    close(ready_pipe[0]);
    // False when the child exited without calling the ready callback, since the read then sees end
    // of file.
    ready_ = got == 1;
}

ForkedChild::~ForkedChild() {
    // SIGKILL ends the child even if its body is still blocked, so wait cannot hang.
    kill(SIGKILL);
    wait();
}

void ForkedChild::kill(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

int ForkedChild::wait() {
    if (pid_ > 0) {
        status_ = wait_for(pid_);
        pid_ = -1;
    }
    return status_;
}
