// pagegen waits a bounded time for a lock another program holds (the root's
// folder, installed.ini), then gives up with one line and changes nothing.
// The program runs with a monotonic clock a thousand times fast (a preloaded
// fixture), so its minute passes in a fraction of a second.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/posix/change_lock.h"
#include "core/posix/posixsyscalls.h"
#include "lock_wait.h"
#include "platform/hrtime.h"
#include "support/child_process.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace pagegen_lock_wait_test {
namespace {

const std::string PAGEGEN_WITH_LOCKS = KORVA_PAGEGEN;
const std::string OLD_INSTALLED_INI = "[Korvane::DB32]\nvendor=Nimbrel\np=KV:DB\nv=17.0.11.40\nos=SOLARIS_X86\n\n";

// Runs pagegen on root, its clock fast when asked; a run still going after
// 30 seconds of real time is ended (SIGALRM).
ChildResult run_pagegen(const std::string& root, bool fast_clock) {
    return run_in_child([&] {
        alarm(30);
        // The sanitizer build's runtime lets a library preloaded ahead of it in.
        std::string preload = std::string("LD_PRELOAD=") + KORVA_FAST_CLOCK;
        std::string asan_options = "ASAN_OPTIONS=verify_asan_link_order=0";
        char* const environment[] = {fast_clock ? preload.data() : nullptr, asan_options.data(), nullptr};
        execle(PAGEGEN_WITH_LOCKS.c_str(), PAGEGEN_WITH_LOCKS.c_str(), root.c_str(), static_cast<char*>(nullptr),
               environment);
        return 127;
    });
}

// Every name below folder, with the bytes of each regular file, in path order.
std::string names_and_bytes(const std::string& folder) {
    std::string listing;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        listing += path + "\n";
        if (std::filesystem::is_regular_file(path)) listing += read_file(path);
    }
    return listing;
}

// Takes, in the calling process, the lock another program would hold.
using LockTaker = int (*)(const std::string& root);

int share_the_roots_lock(const std::string& root) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    return fd != -1 && flock(fd, LOCK_SH) == 0 ? 0 : 1;
}

int read_lock_installed_ini(const std::string& root) {
    int fd = open((root + "/installed.ini").c_str(), O_RDONLY);
    struct flock whole_file = {};
    whole_file.l_type = F_RDLCK;
    whole_file.l_whence = SEEK_SET;
    return fd != -1 && fcntl(fd, F_SETLK, &whole_file) == 0 ? 0 : 1;
}

// A reader's hold of installed.ini's change lock (core/posix/change_lock.h),
// which a rewrite waits for a bounded time.
int hold_the_change_lock_as_a_reader(const std::string& root) {
    int fd = open((root + "/installed.ini").c_str(), O_RDONLY);
    struct flock change_byte = {};
    change_byte.l_type = F_RDLCK;
    change_byte.l_whence = SEEK_SET;
    change_byte.l_start = FILE_LOCK_RANGE_END;
    change_byte.l_len = 1;
    return fd != -1 && fcntl(fd, F_OFD_SETLK, &change_byte) == 0 ? 0 : 1;
}

TEST(PagegenLockWait, GivesUpOnALockHeldElsewhereWithOneLineAndChangesNothing) {
    const struct {
        const char* name;
        LockTaker take;
        const char* path;  // below the root, named in the message
        const char* action;
    } cases[] = {
        {"the root's lock shared, as flock -s would", &share_the_roots_lock, "", "use root"},
        {"a read lock on installed.ini", &read_lock_installed_ini, "/installed.ini", "write"},
        {"installed.ini's change lock held by a reader", &hold_the_change_lock_as_a_reader, "/installed.ini", "write"},
    };
    for (const auto& c : cases) {
        TempDir tree;
        const std::string root = tree.make_dir("inst");
        tree.write_file("inst/installed.ini", OLD_INSTALLED_INI);
        tree.write_file("inst/support/upkv32.html", "old\n");
        const std::string before = names_and_bytes(root);
        {
            ForkedHolder other_program([&] { return c.take(root); });
            ASSERT_TRUE(other_program.ready()) << c.name;
            ChildResult result = run_pagegen(root, true);
            EXPECT_TRUE(result.exited_with(1)) << c.name << ": " << result.exit_code << " " << result.signal;
            EXPECT_EQ(result.err, "pagegen: cannot " + std::string(c.action) + " '" + root + c.path +
                                      "': locked by another program\n")
                << c.name;
            EXPECT_EQ(names_and_bytes(root), before) << c.name;
        }
        ChildResult released = run_pagegen(root, false);
        EXPECT_TRUE(released.exited_with(0)) << c.name << ": " << released.err;
        EXPECT_NE(read_file(root + "/installed.ini"), OLD_INSTALLED_INI) << c.name;
        EXPECT_NE(read_file(root + "/support/upkv32.html"), "old\n") << c.name;
    }
}

// A monotonic timer that moves only by the pauses of wait_for_lock, which
// are recorded and not slept.
hrtime_t paused_time = 0;
std::vector<long> pauses_ns;
hrtime_t paused_timer() { return paused_time; }
int nanosleep_moving_the_timer(const struct timespec* pause, struct timespec*) {
    const long nanoseconds = pause->tv_sec * 1000000000L + pause->tv_nsec;
    pauses_ns.push_back(nanoseconds);
    paused_time += nanoseconds;
    return 0;
}

// Runs wait_for_lock with the timer above. attempt answers each attempt; it is
// given the time of the attempt in nanoseconds.
class PausedWait {
public:
    PausedWait() {
        paused_time = 0;
        pauses_ns.clear();
        set_hrtime_source_for_testing(&paused_timer);
    }
    ~PausedWait() { set_hrtime_source_for_testing(nullptr); }
    PausedWait(const PausedWait&) = delete;
    PausedWait& operator=(const PausedWait&) = delete;

    int run(const std::function<int(hrtime_t now)>& attempt) {
        return wait_for_lock([&] { return attempt(paused_time); });
    }

private:
    ScopedOverride<int (*)(const struct timespec*, struct timespec*)> pauses_{posix_syscalls.nanosleep,
                                                                              &nanosleep_moving_the_timer};
};

constexpr hrtime_t ONE_SECOND_NS = 1000000000;

TEST(PagegenLockWait, GivesUpAfterOneMinuteOfAttemptsAFewMillisecondsApart) {
    PausedWait wait;
    std::vector<hrtime_t> attempts_at;
    bool unpaced = false;
    const int result = wait.run([&](hrtime_t now) {
        // An attempt right after another, with no pause between them, ends the wait.
        unpaced = pauses_ns.size() != attempts_at.size();
        attempts_at.push_back(now);
        errno = unpaced ? EBADF : EAGAIN;
        return -1;
    });
    const int error = errno;
    EXPECT_FALSE(unpaced) << "attempt " << attempts_at.size() << " came without a pause";
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ETIME);
    ASSERT_FALSE(pauses_ns.empty());
    for (long pause : pauses_ns) {
        EXPECT_GE(pause, 1000000L);
        EXPECT_LE(pause, 100000000L);
    }
    // The last attempt, after which it gives up, came once a minute had passed, not before.
    EXPECT_GE(attempts_at.back(), 60 * ONE_SECOND_NS);
    EXPECT_LT(attempts_at[attempts_at.size() - 2], 60 * ONE_SECOND_NS);
}

TEST(PagegenLockWait, EndsAtOnceOnAFailureOtherThanALockHeldElsewhere) {
    const struct {
        int first_error;
        int result;
        int error;
        size_t attempts;
    } cases[] = {
        {EBADF, -1, EBADF, 1}, {ENOLCK, -1, ENOLCK, 1}, {EAGAIN, 0, 0, 2}, {EWOULDBLOCK, 0, 0, 2}, {EACCES, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_error);
        PausedWait wait;
        size_t attempts = 0;
        errno = 0;
        const int result = wait.run([&](hrtime_t) {
            if (++attempts > 1) return 0;
            errno = c.first_error;
            return -1;
        });
        EXPECT_EQ(result, c.result);
        if (c.result == -1) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(pauses_ns.size(), c.attempts - 1);
    }
}

}  // namespace
}  // namespace pagegen_lock_wait_test
