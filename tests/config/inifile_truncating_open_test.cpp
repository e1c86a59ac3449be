// Opens that empty the file, beside a rewrite another thread of the process
// is making: the file is emptied only once that rewrite is done, so at every
// moment it holds the rewrite's whole old text, its whole new text, or nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/temp_dir.h"
#include "support/thread_state.h"

namespace truncating_open_tests {
namespace {

constexpr char OLD_TEXT[] = "[a]\nk=1\n\n[b]\nk=2\n\n";
// Thread A's write_section of a moves it to the end with a longer value.
constexpr char NEW_TEXT[] = "[b]\nk=2\n\n[a]\nk=a longer value\n\n";

// What the replacements of the seam's calls below share with the test.
struct Moments {
    std::mutex mutex;
    std::condition_variable changed;
    std::string path;
    ino_t inode = 0;
    std::atomic<pid_t> writer_thread{0};
    std::atomic<pid_t> truncating_thread{0};
    bool writer_stopped = false;
    bool writer_may_go = false;
    bool truncated = false;
    std::vector<std::string> texts_neither_old_new_nor_empty;
};
Moments* moments = nullptr;

bool is_ini_file(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_ino == moments->inode;
}

// Notes what the file holds after a write or a truncate, when it is none of the three texts.
void note_text(int fd) {
    if (!is_ini_file(fd)) return;
    std::ifstream in(moments->path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::lock_guard<std::mutex> hold(moments->mutex);
    if (text != OLD_TEXT && text != NEW_TEXT && !text.empty()) moments->texts_neither_old_new_nor_empty.push_back(text);
}

// The writer's first write to the file waits until the test lets it go.
ssize_t write_stopping_the_writer(int fd, const void* bytes, size_t count) {
    if (::gettid() == moments->writer_thread && is_ini_file(fd)) {
        std::unique_lock<std::mutex> hold(moments->mutex);
        if (!moments->writer_stopped) {
            moments->writer_stopped = true;
            moments->changed.notify_all();
            moments->changed.wait(hold, [] { return moments->writer_may_go; });
        }
    }
    const ssize_t written = ::write(fd, bytes, count);
    note_text(fd);
    return written;
}

int ftruncate_noting_the_truncating_thread(int fd, off_t length) {
    const int result = ::ftruncate(fd, length);
    if (::gettid() == moments->truncating_thread && is_ini_file(fd)) {
        std::lock_guard<std::mutex> hold(moments->mutex);
        moments->truncated = true;
        moments->changed.notify_all();
    }
    note_text(fd);
    return result;
}

TEST(IniFileTruncatingOpen, AnOpenThatEmptiesTheFileWaitsForAnotherThreadsRewriteStoppedBeforeItsWrite) {
    const struct {
        const char* what;
        std::function<unsigned char(IniFileProbe&)> open;
    } opens[] = {
        {"open_truncate", [](IniFileProbe& file) { return file.open_truncate(); }},
        {"open_truncate_retry", [](IniFileProbe& file) { return file.open_truncate_retry(1); }},
        {"openex with O_TRUNC", [](IniFileProbe& file) { return file.openex(O_RDWR | O_CREAT | O_TRUNC, 0x10); }},
    };
    for (const auto& [what, truncating_open] : opens) {
        SCOPED_TRACE(what);
        TempDir dir;
        Moments shared;
        shared.path = dir.write_file("app.ini", OLD_TEXT);
        struct stat status;
        ASSERT_EQ(::stat(shared.path.c_str(), &status), 0);
        shared.inode = status.st_ino;
        moments = &shared;
        ScopedOverride stopping(posix_syscalls.write, &write_stopping_the_writer);
        ScopedOverride noting(posix_syscalls.ftruncate, &ftruncate_noting_the_truncating_thread);

        unsigned char written = 0;
        std::thread writer([&] {
            IniFileProbe file(shared.path);
            if (file.open() != 1) return;
            shared.writer_thread = ::gettid();
            written = file.write_section(make_test_section("a", {{"k", "a longer value"}}).get());
        });
        {
            std::unique_lock<std::mutex> hold(shared.mutex);
            ASSERT_TRUE(shared.changed.wait_for(hold, std::chrono::seconds(30), [&] { return shared.writer_stopped; }));
        }
        unsigned char opened = 0;
        std::thread truncating([&] {
            shared.truncating_thread = ::gettid();
            IniFileProbe file(shared.path);
            opened = truncating_open(file);
        });
        // The truncating open either empties the file now, or waits for the writer.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(shared.mutex);
                if (shared.truncated) break;
            }
            const pid_t tid = shared.truncating_thread;
            if ((tid != 0 && thread_is_asleep(tid)) || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::yield();
        }
        {
            std::lock_guard<std::mutex> hold(shared.mutex);
            shared.writer_may_go = true;
            shared.changed.notify_all();
        }
        writer.join();
        truncating.join();
        moments = nullptr;
        EXPECT_EQ(written, 1u);
        EXPECT_EQ(opened, 1u);
        EXPECT_EQ(shared.texts_neither_old_new_nor_empty, std::vector<std::string>{});
        EXPECT_EQ(read_file(shared.path), "");
    }
}

TEST(IniFileTruncatingOpen, AnOpenWithTheCallersFlagsRefusesToEmptyTheFile) {
    // open(flags) takes no lock, and a file is emptied only under the lock: a
    // file another process holds locked is never emptied.
    TempDir dir;
    const std::string path = dir.write_file("app.ini", OLD_TEXT);
    for (const int flags : {O_RDWR | O_TRUNC, O_WRONLY | O_CREAT | O_TRUNC, O_RDONLY | O_TRUNC}) {
        SCOPED_TRACE(flags);
        IniFileProbe file(path);
        errno = 0;
        EXPECT_EQ(file.open(flags), 0u);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(file.descriptor(), -1);
        EXPECT_EQ(read_file(path), OLD_TEXT);
    }
}

}  // namespace
}  // namespace truncating_open_tests
