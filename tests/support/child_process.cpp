/*
 * Runs a function or a program in a forked child whose standard input, output and error are three
 * pipes, then returns what it wrote and how it ended. run_in_child makes the pipes, forks with
 * checked_fork and, in the child, wires them onto descriptors 0 to 2 before running the body. The
 * parent's collect feeds input and drains both outputs in one poll loop, so it never blocks
 * writing input while the child blocks on a full output pipe. run_program builds argv and envp
 * before forking and execs the given path after an optional prepare step.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fork_helper.h"

namespace {

struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

Pipe make_pipe() {
    int fds[2];
    // Close-on-exec keeps the pipe ends out of exec'd programs. The copies dup2 makes on 0 to 2
    // lack that flag, so those copies survive exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::abort();
    }
    return {fds[0], fds[1]};
}

// In the child: puts the pipes in place of descriptors 0, 1 and 2 and closes the
// originals, so the child sees end of input once the parent has fed it.
void wire_child(const Pipe& in, const Pipe& out, const Pipe& err) {
    dup2(in.read_end, 0);
    dup2(out.write_end, 1);
    dup2(err.write_end, 2);
    for (const Pipe* pipe : {&in, &out, &err}) {
        close(pipe->read_end);
        close(pipe->write_end);
    }
}

// In the parent: feeds the input, drains both outputs and waits for the child.
ChildResult collect(pid_t pid, const Pipe& in, const Pipe& out, const Pipe& err, const std::string& stdin_text) {
    // The parent must drop the child's ends; while it holds the write ends of out and err, its
    // reads would never see end of file.
    close(in.read_end);
    close(out.write_end);
    close(err.write_end);

    ChildResult result;
    size_t fed = 0;
    int feed_fd = in.write_end;
    // With no input, closing at once gives the child end of input on its first read.
    if (stdin_text.empty()) {
        close(feed_fd);
        feed_fd = -1;
    } else {
        // Non-blocking, so a write larger than the pipe's free space returns part of it or EAGAIN
        // instead of stalling the drain of the outputs.
        fcntl(feed_fd, F_SETFL, O_NONBLOCK);
    }
    int out_fd = out.read_end;
    int err_fd = err.read_end;
    while (out_fd >= 0 || err_fd >= 0 || feed_fd >= 0) {
        // poll ignores negative descriptors, so streams already closed drop out without rebuilding
        // the array.
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {feed_fd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char chunk[4096];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out_fd : err_fd;
            if (fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = read(fd, chunk, sizeof chunk);
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(chunk, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fd);
                fd = -1;
            }
        }
        if (feed_fd >= 0 && fds[2].revents != 0) {
            ssize_t put = write(feed_fd, stdin_text.data() + fed, stdin_text.size() - fed);
            if (put > 0) fed += static_cast<size_t>(put);
            // Stops feeding once all input is written or on an error that is neither EINTR nor
            // EAGAIN; closing gives the child end of input.
            if (fed == stdin_text.size() || (put < 0 && errno != EINTR && errno != EAGAIN)) {
                close(feed_fd);
                feed_fd = -1;
            }
        }
    }

    int status = 0;
    // Retries only when a signal interrupts the wait; the status stays 0 on other failures.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace

ChildResult run_in_child(const std::function<int()>& body, const std::string& stdin_text) {
    Pipe in = make_pipe(), out = make_pipe(), err = make_pipe();
    const pid_t pid = checked_fork();
    if (pid == 0) {
        // Puts SIGPIPE back to its default in the child, whatever disposition it inherited from
        // the parent.
        signal(SIGPIPE, SIG_DFL);
        wire_child(in, out, err);
        int code = body();
        // _exit skips stdio flushing, so anything the body printed but left buffered would
        // otherwise be lost.
        std::fflush(nullptr);
        _exit(code);
    }
    return collect(pid, in, out, err, stdin_text);
}

namespace {

// run_program, with prepare run in the child after its working folder is set
// and before the program starts; the child exits with 126 when prepare fails.
ChildResult run_prepared_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                 const std::string& stdin_text, const std::string& working_dir,
                                 const std::function<bool()>& prepare) {
    // The vectors are built before forking and point into argv and env. Those strings outlive the
    // child because run_in_child returns only after waiting for it.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    return run_in_child(
        [&] {
            if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) return 126;
            if (!prepare()) return 126;
            // execve does no PATH search, so args[0] must be a path; it returns only on failure,
            // which gives 127.
            execve(args[0], args.data(), envp.data());
            return 127;
        },
        stdin_text);
}

}  // namespace

ChildResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const std::string& stdin_text, const std::string& working_dir) {
    return run_prepared_program(argv, env, stdin_text, working_dir, [] { return true; });
}

ChildResult run_program_with_file_size_limit(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                             rlim_t limit, const std::string& working_dir) {
    return run_prepared_program(argv, env, "", working_dir, [limit] {
        // Both soft and hard limits are set to limit, so the program cannot raise its own soft
        // limit above it.
        const rlimit file_size{limit, limit};
        return signal(SIGXFSZ, SIG_DFL) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &file_size) == 0;
    });
}
