// Runs code or a program in a child process and captures what it writes and how it ends.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

struct ChildResult {
    int exit_code = -1;  // the exit status when the child exited, else -1
    int signal = 0;      // the signal that ended the child, else 0
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error

    bool exited_with(int code) const { return signal == 0 && exit_code == code; }
};

// Forks, feeds `stdin_text` to the child's standard input (then end of input),
// runs `body` in the child and exits with its result. Standard output and error
// are captured. The child's environment is the parent's at the time of the call.
ChildResult run_in_child(const std::function<int()>& body, const std::string& stdin_text = "");

// Runs the program argv[0] (a path) with exactly the environment `env`
// ("NAME=value" entries; nothing is inherited), feeding `stdin_text` and
// capturing standard output and error. `working_dir` empty keeps the current one.
ChildResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const std::string& stdin_text = "", const std::string& working_dir = "");

// As run_program (no standard input), as `ulimit -f` leaves the program: the
// file-size limit (RLIMIT_FSIZE) at limit bytes and SIGXFSZ at its default
// action, which ends a process that writes past the limit unless it ignores
// the signal. Exit status 126 when the child cannot set either.
ChildResult run_program_with_file_size_limit(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                             rlim_t limit, const std::string& working_dir = "");
