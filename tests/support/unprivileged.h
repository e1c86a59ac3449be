// Permission failures that hold whoever runs the tests. An ordinary user is
// stopped by the mode bits of its own files (a mode-000 file stops its owner),
// so the test makes them and runs the code itself. Root is stopped by no mode
// bits: there the code runs in a child process as the user nobody. A test that
// needs a second user (a file planted by another account) runs only as root.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// True when the process runs as root (effective user id 0).
bool running_as_root();

// Makes the calling process the user nobody: no supplementary groups, nobody's
// group and user id. Irreversible: call it in a child process. False when
// there is no user nobody or a switch failed (always so when not root).
bool become_nobody();

// Makes the calling process one that mode bits stop: as root it becomes
// nobody (see become_nobody), otherwise it stays as it is. Call it in a child
// process. False when the switch failed.
bool become_unprivileged();

// Takes every permission bit from each path (mode 000: not even its owner may
// read, write or search it, only root) until restore() or destruction, which
// give back the modes the paths had. Only the path's own mode is read and set,
// never through a symbolic link: a link (which has no mode of its own to take)
// or a mode change that fails fails the test.
class NoAccess {
public:
    explicit NoAccess(const std::vector<std::string>& paths);
    ~NoAccess() { restore(); }
    NoAccess(const NoAccess&) = delete;
    NoAccess& operator=(const NoAccess&) = delete;

    // Gives back the saved modes (once; later calls do nothing).
    void restore();

private:
    std::vector<std::pair<std::string, mode_t>> saved_;
};

// Ends the current test as skipped, with `reason`, unless the process runs as
// root (for tests that need a second user).
#define SKIP_UNLESS_ROOT(reason)                                                            \
    do {                                                                                    \
        if (!running_as_root()) GTEST_SKIP() << "needs root for a second user: " << reason; \
    } while (false)
