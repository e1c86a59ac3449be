/*
 * Checks the posixio wrappers. Reads and writes must move the whole count through short and
 * interrupted transfers, and must refuse counts an int result cannot hold. Open, sopen, mkdir,
 * lseek and stat must retry EINTR, while fsync, close and fclose must not. Descriptors must be
 * close-on-exec from the open call itself, and a_posix_statbuf, filelength and 64-bit offsets must
 * come back intact. Fakes go into the posix_syscalls table through ScopedOverride for one scope
 * and share the globals calls, interruptions_left and written; SetUp resets these before each
 * fixture test, and tests that run several cases through one fake reset calls themselves between
 * cases.
 */
#include "core/posix/posixio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "support/temp_dir.h"
#include "support/wait_watch.h"

namespace {

// 2^32, that is 4294967296: the first size and offset a 32-bit value cannot hold.
constexpr int64_t FOUR_GIB = int64_t{1} << 32;

// Fakes installed through the seam; each counts its calls.
int calls = 0;
// How many more EINTR failures the read and write fakes give; they fail only on even-numbered
// calls, so each failure follows a call that made progress.
int interruptions_left = 0;

ssize_t read_three_at_a_time_with_interruptions(int fd, void* buf, size_t n) {
    ++calls;
    if (interruptions_left > 0 && calls % 2 == 0) {
        --interruptions_left;
        errno = EINTR;
        return -1;
    }
    return ::read(fd, buf, n < 3 ? n : 3);
}

ssize_t read_once_then_fail(int fd, void* buf, size_t n) {
    if (++calls == 1) {
        return ::read(fd, buf, n < 4 ? n : 4);
    }
    errno = EIO;
    return -1;
}

ssize_t read_counted(int fd, void* buf, size_t n) {
    ++calls;
    return ::read(fd, buf, n);
}

// Claim to move the whole count in one call without touching the buffer, so a
// count of gibibytes costs nothing; the count asked for is kept.
size_t last_count = 0;
ssize_t read_all_untouched(int, void*, size_t n) {
    ++calls;
    last_count = n;
    return static_cast<ssize_t>(n);
}

ssize_t write_all_untouched(int, const void*, size_t n) {
    ++calls;
    last_count = n;
    return static_cast<ssize_t>(n);
}

std::string written;
ssize_t write_up_to_three(int, const void* buf, size_t n) {
    ++calls;
    if (interruptions_left > 0 && calls % 2 == 0) {
        --interruptions_left;
        errno = EINTR;
        return -1;
    }
    size_t taken = n < 3 ? n : 3;
    written.append(static_cast<const char*>(buf), taken);
    return static_cast<ssize_t>(taken);
}

ssize_t write_four_then_nothing(int, const void* buf, size_t n) {
    if (++calls > 1) {
        return 0;
    }
    written.append(static_cast<const char*>(buf), 4 < n ? 4 : n);
    return 4;
}

ssize_t write_four_then_fail(int, const void*, size_t) {
    if (++calls > 1) {
        errno = ENOSPC;
        return -1;
    }
    return 4;
}

// Fails with EINTR on the first call, then behaves like the real call.
int mkdir_interrupted_once(const char* path, mode_t mode) {
    if (++calls == 1) {
        errno = EINTR;
        return -1;
    }
    return ::mkdir(path, mode);
}

int open_interrupted_once(const char* path, int flags, mode_t mode) {
    if (++calls == 1) {
        errno = EINTR;
        return -1;
    }
    return ::open(path, flags, mode);
}

off_t lseek_interrupted_once(int fd, off_t offset, int whence) {
    if (++calls == 1) {
        errno = EINTR;
        return -1;
    }
    return ::lseek(fd, offset, whence);
}

int stat_interrupted_once(const char* path, struct stat* st) {
    if (++calls == 1) {
        errno = EINTR;
        return -1;
    }
    return ::stat(path, st);
}

int fsync_interrupted(int) {
    ++calls;
    errno = EINTR;
    return -1;
}

int close_interrupted(int fd) {
    ++calls;
    ::close(fd);
    errno = EINTR;
    return -1;
}

int fclose_counted(FILE* stream) {
    ++calls;
    return ::fclose(stream);
}

// The real open and fopen, each noting whether the descriptor was already
// close-on-exec when the call returned: a descriptor marked only afterwards
// leaks into a child forked by another thread in between.
bool close_on_exec_at_open = false;

bool is_close_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

int open_noting_close_on_exec(const char* path, int flags, mode_t mode) {
    ++calls;
    int fd = ::open(path, flags, mode);
    close_on_exec_at_open = fd != -1 && is_close_on_exec(fd);
    return fd;
}

FILE* fopen_noting_close_on_exec(const char* path, const char* mode) {
    ++calls;
    FILE* stream = ::fopen(path, mode);
    close_on_exec_at_open = stream != nullptr && is_close_on_exec(fileno(stream));
    return stream;
}

class PosixIo : public ::testing::Test {
protected:
    // Resets the globals the fakes share, so counts and captured output never carry over from an
    // earlier test.
    void SetUp() override {
        calls = 0;
        interruptions_left = 0;
        written.clear();
    }

    int open_fixture(const std::string& bytes) {
        int fd = _posix_open(dir.write_file("fixture", bytes).c_str(), O_RDONLY, 0);
        EXPECT_GE(fd, 0);
        return fd;
    }

    TempDir dir;
};

TEST_F(PosixIo, ReadOfZeroBytesReturnsZeroWithoutCallingRead) {
    ScopedOverride counted(posix_syscalls.read, &read_counted);
    char buf[1];
    // Descriptor -1 would make any real read fail, so 0 with no call shows a zero count returns
    // before the seam is reached.
    EXPECT_EQ(_posix_read(-1, buf, 0), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(PosixIo, ReadStopsAtEndOfAShortFile) {
    int fd = open_fixture("0123456789");
    char buf[100] = {};
    EXPECT_EQ(_posix_read(fd, buf, 100), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    // The file has been read to its end, so a further read returns 0.
    EXPECT_EQ(_posix_read(fd, buf, 100), 0);
    _posix_close(fd);
}

TEST_F(PosixIo, ReadGathersShortReadsAndRetriesInterruptedOnes) {
    int fd = open_fixture("abcdefghijk");
    ScopedOverride short_reads(posix_syscalls.read, &read_three_at_a_time_with_interruptions);
    interruptions_left = 2;
    char buf[8] = {};
    // Five calls: abc, EINTR, def, EINTR, then only the 2 bytes still wanted, gh, for 8 in all;
    // the bytes past the count stay unread.
    EXPECT_EQ(_posix_read(fd, buf, 8), 8);
    EXPECT_EQ(std::string(buf, 8), "abcdefgh");
    EXPECT_EQ(interruptions_left, 0);
    _posix_close(fd);
}

TEST_F(PosixIo, ReadFailingAfterPartOfTheCountReturnsMinusOne) {
    int fd = open_fixture("abcdefgh");
    ScopedOverride failing(posix_syscalls.read, &read_once_then_fail);
    char buf[8];
    // The first call already delivered 4 bytes, yet the failure of the second makes the whole read
    // return -1 with the later errno.
    EXPECT_EQ(_posix_read(fd, buf, 8), -1);
    EXPECT_EQ(errno, EIO);
    _posix_close(fd);
}

TEST_F(PosixIo, CountsTheIntResultCannotHoldAreRefusedBeforeAnyTransfer) {
    ScopedOverride counted(posix_syscalls.read, &read_counted);
    char buf[1];
    // INT_MAX + 1 is 2147483648 and UINT_MAX is 4294967295; neither fits the int result, so both
    // are refused with EINVAL and calls stays 0.
    EXPECT_EQ(_posix_read(0, buf, unsigned{INT_MAX} + 1), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_posix_write(1, buf, UINT_MAX), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(calls, 0);
}

TEST_F(PosixIo, ACountOfExactlyIntMaxIsTransferredWhole) {
    ScopedOverride reads(posix_syscalls.read, &read_all_untouched);
    ScopedOverride writes(posix_syscalls.write, &write_all_untouched);
    const struct {
        const char* what;
        // The captureless lambdas below convert to this plain function pointer, which lets one
        // loop run both the read and the write case.
        int (*transfer)(int fd, char* buf, unsigned n);
    } cases[] = {
        {"read", [](int fd, char* buf, unsigned n) { return _posix_read(fd, buf, n); }},
        {"write", [](int fd, char* buf, unsigned n) { return _posix_write(fd, buf, n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        last_count = 0;
        char buf[1];
        // The fakes claim the whole count without touching the buffer, so a one-byte buffer serves
        // for INT_MAX; one call and the unchanged count show the wrapper neither splits nor trims
        // it.
        EXPECT_EQ(c.transfer(0, buf, INT_MAX), INT_MAX);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(last_count, size_t{INT_MAX});
    }
}

// read through the seam, noting each call before it may wait and keeping
// each call's result (or -errno).
std::atomic<int> pipe_reads_begun{0};
// Filled on the reading thread only and compared after that thread has been joined.
std::vector<ssize_t> pipe_read_results;
std::atomic<bool> pipe_read_interrupted{false};
ssize_t read_noted(int fd, void* buf, size_t n) {
    // Raised before ::read, so the count shows a read has begun even while that read blocks.
    ++pipe_reads_begun;
    WaitWatch::note(&pipe_reads_begun);
    const ssize_t result = ::read(fd, buf, n);
    // Failures are kept as negative errno, so -EINTR entries can be told apart from byte counts.
    pipe_read_results.push_back(result >= 0 ? result : -errno);
    if (result < 0 && errno == EINTR) pipe_read_interrupted = true;
    return result;
}

// Reads through read_noted, and the watch of their waits, while it lives.
class NotedPipeReads {
public:
    // Clears the shared records so an earlier test's reads are not counted.
    NotedPipeReads() {
        pipe_reads_begun = 0;
        pipe_read_results.clear();
        pipe_read_interrupted = false;
    }

    const WaitWatch& watch() const { return watch_; }

private:
    WaitWatch watch_;
    // Declared after watch_, so the override is installed once the watch exists and removed before
    // the watch is destroyed.
    ScopedOverride<ssize_t (*)(int, void*, size_t)> noting_{posix_syscalls.read, &read_noted};
};

TEST_F(PosixIo, ReadOnAPipeWaitsUntilTheWholeCountArrives) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const NotedPipeReads reads;
    // Each piece is written once the reader has begun the read that waits for it.
    std::thread writer([&] {
        int read_number = 0;
        for (const char* piece : {"ab", "cde", "f"}) {
            // Waiting for read number n before writing piece n makes each piece land on a read
            // already blocked, so two pieces never merge into one read.
            EXPECT_TRUE(reads.watch().await(++read_number, &pipe_reads_begun));
            EXPECT_EQ(::write(ends[1], piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
        }
        ::close(ends[1]);
    });
    char buf[10] = {};
    // The wrapper keeps reading after the 2 bytes of the first piece until the 3 of the second
    // make up the count of 5.
    EXPECT_EQ(_posix_read(ends[0], buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "abcde");
    // Only f is left; the next read returns 0 once the writer has closed its end, so the wrapper
    // returns the 1 byte it has.
    EXPECT_EQ(_posix_read(ends[0], buf, 10), 1);
    EXPECT_EQ(buf[0], 'f');
    writer.join();
    // Four reads in all: 2 and 3 for the first call, then 1 and the end-of-file 0 for the second.
    EXPECT_EQ(pipe_read_results, (std::vector<ssize_t>{2, 3, 1, 0}));
    ::close(ends[0]);
}

std::atomic<int> signals_seen{0};
void count_signal(int) { ++signals_seen; }

TEST_F(PosixIo, ASignalInterruptingABlockedReadIsRetriedAndKeepsTheBytesBeforeIt) {
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = count_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the blocked read fails with EINTR
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    signals_seen = 0;

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Written before the read starts, so its first ::read returns these 3 bytes at once and the
    // second one blocks.
    ASSERT_EQ(::write(ends[1], "abc", 3), 3);
    const NotedPipeReads reads;
    // One byte more than the 6 read and zeroed, so buf ends with a terminator for EXPECT_STREQ.
    char buf[7] = {};
    int result = 0;
    std::thread reader([&] { result = _posix_read(ends[0], buf, 6); });
    // The second read waits for more. A signal that comes before it blocks
    // interrupts nothing, so signals go until one has interrupted it.
    EXPECT_TRUE(reads.watch().await(2, &pipe_reads_begun));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A signal goes out every millisecond until read_noted records an EINTR, bounded by the
    // 30-second deadline.
    while (!pipe_read_interrupted && std::chrono::steady_clock::now() < deadline) {
        ::pthread_kill(reader.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(pipe_read_interrupted);
    // Only now are the last bytes sent, so the retried read returns 3 and the call's total reaches
    // 6.
    ASSERT_EQ(::write(ends[1], "def", 3), 3);
    reader.join();

    EXPECT_GE(signals_seen.load(), 1);
    EXPECT_EQ(result, 6);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(pipe_read_results.front(), 3);
    // The first read gave the 3 bytes written before it and the last read the 3 written after; any
    // -EINTR entries lie between them.
    EXPECT_EQ(pipe_read_results.back(), 3);
    ::close(ends[0]);
    ::close(ends[1]);
    ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(PosixIo, WriteMovesTheWholeBufferThroughShortAndInterruptedWrites) {
    ScopedOverride short_writes(posix_syscalls.write, &write_up_to_three);
    interruptions_left = 2;
    // Calls give 3, EINTR, 3, EINTR, 3, then the last 1 byte, for 10 in all after six calls.
    EXPECT_EQ(_posix_write(1, "0123456789", 10), 10);
    EXPECT_EQ(written, "0123456789");
}

TEST_F(PosixIo, WriteThatAcceptsNothingReturnsTheTotalSoFar) {
    ScopedOverride stalls(posix_syscalls.write, &write_four_then_nothing);
    // The second call accepts nothing; the wrapper stops and returns the 4 bytes already taken
    // instead of calling again.
    EXPECT_EQ(_posix_write(1, "0123456789", 10), 4);
    EXPECT_EQ(written, "0123");
}

TEST_F(PosixIo, WriteFailingAfterPartOfTheCountReturnsMinusOne) {
    ScopedOverride failing(posix_syscalls.write, &write_four_then_fail);
    // Four bytes were accepted before ENOSPC, yet the result is -1, as for a read that fails part
    // way.
    EXPECT_EQ(_posix_write(1, "0123456789", 10), -1);
    EXPECT_EQ(errno, ENOSPC);
}

TEST_F(PosixIo, WriteToAFullDeviceFails) {
    int fd = _posix_open("/dev/full", O_WRONLY, 0);
    ASSERT_GE(fd, 0);
    // Every write to /dev/full fails with ENOSPC.
    EXPECT_EQ(_posix_write(fd, "x", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    _posix_close(fd);
}

TEST_F(PosixIo, OpenOfAMissingFileFailsWithEnoent) {
    EXPECT_EQ(_posix_open(dir.file("missing").c_str(), O_RDONLY, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_posix_fopen(dir.file("missing").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PosixIo, OpenAndFopenMarkTheDescriptorCloseOnExec) {
    int fd = _posix_open(dir.file("new").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Neither O_CLOEXEC nor an e in the fopen mode is passed, so the mark comes from the wrappers.
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    _posix_close(fd);

    FILE* stream = _posix_fopen(dir.file("new").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(::fcntl(fileno(stream), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    _posix_fclose(stream);
}

TEST_F(PosixIo, DescriptorsAreCloseOnExecFromTheOpenCallItself) {
    ScopedOverride noting_open(posix_syscalls.open, &open_noting_close_on_exec);
    ScopedOverride noting_fopen(posix_syscalls.fopen, &fopen_noting_close_on_exec);
    const std::string path = dir.write_file("file", "x");
    struct a_case {
        const char* name;
        int (*open_and_close)(const char* path);
    };
    const a_case cases[] = {
        {"open",
         [](const char* p) {
             int fd = _posix_open(p, O_RDWR, 0);
             return fd == -1 ? -1 : _posix_close(fd);
         }},
        {"sopen",
         [](const char* p) {
             int fd = _posix_sopen(p, O_RDWR | O_TRUNC, POSIX_SHARE_NO_LOCK, 0);
             return fd == -1 ? -1 : _posix_close(fd);
         }},
        {"fopen",
         [](const char* p) {
             FILE* stream = _posix_fopen(p, "r+b");
             return stream == nullptr ? -1 : _posix_fclose(stream);
         }},
    };
    for (const a_case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        close_on_exec_at_open = false;
        // Each wrapper must reach the seam exactly once and get back a descriptor already marked;
        // the sopen case opens with O_TRUNC and no lock.
        EXPECT_EQ(c.open_and_close(path.c_str()), 0);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(close_on_exec_at_open);
    }
}

TEST_F(PosixIo, SopenRetriesAnInterruptedOpenAndMarksTheDescriptorCloseOnExec) {
    ScopedOverride interrupted(posix_syscalls.open, &open_interrupted_once);
    int fd = _posix_sopen(dir.file("shared").c_str(), O_RDWR | O_CREAT, POSIX_SHARE_NO_LOCK, 0644);
    ASSERT_GE(fd, 0);
    // Two calls: the faked EINTR and the real open it was retried as.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    _posix_close(fd);
}

TEST_F(PosixIo, InterruptedCallsAreRetriedWithErrnoClearedAfterSuccess) {
    {
        ScopedOverride interrupted(posix_syscalls.open, &open_interrupted_once);
        int fd = _posix_open(dir.file("a").c_str(), O_RDWR | O_CREAT, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(calls, 2);
        _posix_close(fd);
    }
    calls = 0;
    {
        ScopedOverride interrupted(posix_syscalls.mkdir, &mkdir_interrupted_once);
        EXPECT_EQ(_posix_mkdir(dir.file("sub").c_str(), 0755), 0);
        // The failed first attempt set errno to EINTR, so 0 here shows the wrapper clears errno
        // once a retry succeeds.
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(calls, 2);
    }
    calls = 0;
    {
        int fd = open_fixture("0123456789");
        ScopedOverride interrupted(posix_syscalls.lseek, &lseek_interrupted_once);
        EXPECT_EQ(_posix_lseek(fd, 4, SEEK_SET), 4);
        EXPECT_EQ(calls, 2);
        _posix_close(fd);
    }
    calls = 0;
    {
        ScopedOverride interrupted(posix_syscalls.stat, &stat_interrupted_once);
        a_posix_statbuf st;
        EXPECT_EQ(_posix_stat(dir.path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.mode));
        EXPECT_EQ(calls, 2);
    }
}

TEST_F(PosixIo, FsyncIsNotRetried) {
    ScopedOverride interrupted(posix_syscalls.fsync, &fsync_interrupted);
    // A single call returning EINTR is passed straight back to the caller.
    EXPECT_EQ(_posix_fsync(0), -1);
    EXPECT_EQ(errno, EINTR);
    EXPECT_EQ(calls, 1);
}

TEST_F(PosixIo, CloseAndFcloseAreCalledOnceEvenWhenInterrupted) {
    int fd = open_fixture("x");
    {
        ScopedOverride interrupted(posix_syscalls.close, &close_interrupted);
        // The fake really closes fd before reporting EINTR, so a retry would act on a number
        // already closed; one call is expected.
        EXPECT_EQ(_posix_close(fd), -1);
        EXPECT_EQ(errno, EINTR);
        EXPECT_EQ(calls, 1);
    }
    calls = 0;
    FILE* stream = _posix_fopen(dir.file("fixture").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    ScopedOverride counted(posix_syscalls.fclose, &fclose_counted);
    EXPECT_EQ(_posix_fclose(stream), 0);
    // fclose ends the stream even when it fails, so it too must be called only once.
    EXPECT_EQ(calls, 1);
}

TEST_F(PosixIo, ScopedOverrideRestoresTheEntry) {
    auto* original = posix_syscalls.read;
    {
        ScopedOverride counted(posix_syscalls.read, &read_counted);
        EXPECT_NE(posix_syscalls.read, original);
    }
    // Leaving the scope puts the original entry back.
    EXPECT_EQ(posix_syscalls.read, original);
}

TEST_F(PosixIo, StreamLinesGoOutAndComeBack) {
    FILE* out = _posix_fopen(dir.file("lines").c_str(), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_GE(_posix_fputs("first\nsecond\n", out), 0);
    EXPECT_EQ(_posix_fclose(out), 0);

    FILE* in = _posix_fopen(dir.file("lines").c_str(), "r");
    ASSERT_NE(in, nullptr);
    char line[16];
    ASSERT_EQ(_posix_fgets(line, sizeof line, in), line);
    EXPECT_STREQ(line, "first\n");
    ASSERT_EQ(_posix_fgets(line, sizeof line, in), line);
    EXPECT_STREQ(line, "second\n");
    // At the end of the file fgets returns null.
    EXPECT_EQ(_posix_fgets(line, sizeof line, in), nullptr);
    _posix_fclose(in);
}

TEST_F(PosixIo, FilelengthReturnsTheSizeAndKeepsThePosition) {
    int fd = open_fixture("0123456789");
    ASSERT_EQ(_posix_lseek(fd, 3, SEEK_SET), 3);
    // The size 10 is found with the position at 3, and the position is 3 again afterwards.
    EXPECT_EQ(_posix_filelength(fd), 10);
    EXPECT_EQ(_posix_tell(fd), 3);
    _posix_close(fd);
}

TEST_F(PosixIo, FilelengthOfAFileLargerThan32BitsFailsWithEoverflowAndKeepsThePosition) {
    struct Case {
        int64_t size;
        int32_t expected;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MAX},
        {int64_t{INT32_MAX} + 1, -1},
        {FOUR_GIB + 10, -1},  // the low 32 bits alone would say 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        int fd = _posix_open(dir.file("sparse").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate extends the empty file without writing any data, so even sizes past 4 GiB cost
        // little to make.
        ASSERT_EQ(_posix_ftruncate(fd, c.size), 0);
        ASSERT_EQ(_posix_lseek(fd, 7, SEEK_SET), 7);
        errno = 0;
        EXPECT_EQ(_posix_filelength(fd), c.expected);
        if (c.expected == -1) {
            EXPECT_EQ(errno, EOVERFLOW);
        }
        // Position 7 is put back whether the size fitted or not.
        EXPECT_EQ(_posix_tell(fd), 7);
        _posix_close(fd);
    }
}

// SEEK_END fails with seek_end_errno (0: it works); SEEK_SET is interrupted
// once, then fails with seek_set_errno (0: it works).
int seek_end_errno = 0;
int seek_set_errno = 0;
// Checks run in order: an injected SEEK_END failure, then a first SEEK_SET call failing with
// EINTR, then an injected SEEK_SET failure; calls counts only SEEK_SET calls, and SEEK_CUR always
// reaches the real lseek.
off_t lseek_with_faults(int fd, off_t offset, int whence) {
    if (whence == SEEK_END && seek_end_errno != 0) {
        errno = seek_end_errno;
        return -1;
    }
    if (whence == SEEK_SET && ++calls == 1) {
        errno = EINTR;
        return -1;
    }
    if (whence == SEEK_SET && seek_set_errno != 0) {
        errno = seek_set_errno;
        return -1;
    }
    return ::lseek(fd, offset, whence);
}

TEST_F(PosixIo, FilelengthReportsTheFirstSeekThatFailed) {
    struct Case {
        int end_errno;
        int set_errno;
        int expected_errno;
    };
    const Case cases[] = {
        {EIO, 0, EIO},      // putting the position back keeps the reason
        {EIO, EBADF, EIO},  // also when that fails too
        {0, EBADF, EBADF},  // the size was found, the position could not be put back
    };
    int fd = open_fixture("0123456789");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_errno);
        // Reset for each case: in the last one SEEK_END really moves the position, and the
        // SEEK_SET meant to put it back fails.
        ASSERT_EQ(_posix_lseek(fd, 3, SEEK_SET), 3);
        // Zeroed for each case, so the first SEEK_SET of every case meets the faked EINTR and must
        // be retried.
        calls = 0;
        seek_end_errno = c.end_errno;
        seek_set_errno = c.set_errno;
        {
            ScopedOverride faulty(posix_syscalls.lseek, &lseek_with_faults);
            EXPECT_EQ(_posix_filelength(fd), -1);
            EXPECT_EQ(errno, c.expected_errno);
        }
        // Only when putting the position back worked can it be expected at 3.
        if (c.set_errno == 0) {
            EXPECT_EQ(_posix_tell(fd), 3);
        }
    }
    _posix_close(fd);
}

TEST_F(PosixIo, FilelengthOfAPipeFails) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(_posix_filelength(ends[0]), -1);
    // A pipe cannot seek, so the first seek fails with ESPIPE.
    EXPECT_EQ(errno, ESPIPE);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(PosixIo, OffsetsBeyondFourGibibytesAreNotCut) {
    int fd = _posix_open(dir.file("big").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // FOUR_GIB + 5 is 4294967301; an offset cut to 32 bits would land at 5 instead.
    EXPECT_EQ(_posix_pwrite(fd, "xyz", 3, FOUR_GIB + 5), 3);
    char buf[4] = {};
    EXPECT_EQ(_posix_pread(fd, buf, 3, FOUR_GIB + 5), 3);
    EXPECT_STREQ(buf, "xyz");
    EXPECT_EQ(_posix_pread(fd, buf, 3, 5), 3);
    // Bytes 5 to 7 were never written and read as zeros, which shows the data did not land at
    // offset 5.
    EXPECT_EQ(std::string(buf, 3), std::string(3, '\0'));
    // The end is FOUR_GIB + 8, just after the 3 bytes written at FOUR_GIB + 5.
    EXPECT_EQ(_posix_lseek(fd, 0, SEEK_END), FOUR_GIB + 8);
    _posix_close(fd);

    // 5 * FOUR_GIB is 21474836480 bytes, well past 32 bits.
    ASSERT_EQ(_posix_truncate(dir.file("big").c_str(), 5 * FOUR_GIB), 0);
    a_posix_statbuf st;
    ASSERT_EQ(_posix_stat(dir.file("big").c_str(), &st), 0);
    EXPECT_EQ(st.size, 5 * FOUR_GIB);
}

TEST_F(PosixIo, StatGivesTheModificationTimeToTheNanosecond) {
    std::string path = dir.write_file("f", "12345");
    // UTIME_OMIT leaves the access time alone; the modification time gets 123456789 nanoseconds
    // for the test to read back.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    a_posix_statbuf st;
    ASSERT_EQ(_posix_stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.modification_time, 1234567890);
    EXPECT_EQ(st.modification_nanoseconds, 123456789);
}

std::vector<unsigned> sleeps_asked;
unsigned sleep_cut_short_once(unsigned seconds) {
    sleeps_asked.push_back(seconds);
    // The first sleep reports 2 seconds unslept, and every later one reports 0.
    return sleeps_asked.size() == 1 ? 2 : 0;
}

TEST(PosixSleep, SleepsAgainForWhatASignalLeft) {
    sleeps_asked.clear();
    ScopedOverride cut_short(posix_syscalls.sleep, &sleep_cut_short_once);
    _posix_sleep(5);
    // sleep(5), cut short with 2 left, is followed by sleep(2) and then by nothing more.
    EXPECT_EQ(sleeps_asked, (std::vector<unsigned>{5, 2}));
    sleeps_asked.clear();
    _posix_sleep(0);
    // A zero-second sleep makes no call.
    EXPECT_TRUE(sleeps_asked.empty());
}

TEST_F(PosixIo, StatFillsTheRecordFromTheFile) {
    std::string path = dir.write_file("f", "12345");
    const struct utimbuf times = {.actime = 1000000000, .modtime = 1234567890};
    ASSERT_EQ(_posix_utime(path.c_str(), &times), 0);
    ASSERT_EQ(_posix_chmod(path.c_str(), 0640), 0);
    struct stat system_record;
    // The system's own record gives the values the test cannot set: change time, device, inode,
    // owner and group.
    ASSERT_EQ(::stat(path.c_str(), &system_record), 0);

    a_posix_statbuf st;
    ASSERT_EQ(_posix_stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.size, 5);
    EXPECT_EQ(st.access_time, 1000000000);
    EXPECT_EQ(st.modification_time, 1234567890);
    EXPECT_EQ(st.change_time, system_record.st_ctim.tv_sec);
    // File type bits and permission bits together: a regular file with the 0640 set by chmod.
    EXPECT_EQ(st.mode, S_IFREG | 0640u);
    EXPECT_EQ(st.device, system_record.st_dev);
    EXPECT_EQ(st.inode, system_record.st_ino);
    EXPECT_EQ(st.owner, system_record.st_uid);
    EXPECT_EQ(st.group, system_record.st_gid);

    int fd = _posix_open(path.c_str(), O_RDONLY, 0);
    a_posix_statbuf by_descriptor;
    // The same file read through a descriptor must give the same inode, size and time.
    ASSERT_EQ(_posix_fstat(fd, &by_descriptor), 0);
    EXPECT_EQ(by_descriptor.inode, st.inode);
    EXPECT_EQ(by_descriptor.size, st.size);
    EXPECT_EQ(by_descriptor.modification_time, st.modification_time);
    _posix_close(fd);
}

TEST_F(PosixIo, LstatDescribesTheLinkItself) {
    std::string target = dir.write_file("target", "12345");
    ASSERT_EQ(::symlink(target.c_str(), dir.file("link").c_str()), 0);
    a_posix_statbuf st;
    ASSERT_EQ(_posix_lstat(dir.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.mode));
    ASSERT_EQ(_posix_stat(dir.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.mode));
    EXPECT_EQ(st.size, 5);
}

TEST_F(PosixIo, FailedStatLeavesTheRecordUntouched) {
    a_posix_statbuf st;
    // Filled with a byte pattern, so any field a failed call wrote would differ from the copy.
    std::memset(&st, 0xAB, sizeof st);
    a_posix_statbuf before = st;
    EXPECT_EQ(_posix_stat(dir.file("missing/file").c_str(), &st), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_posix_fstat(-1, &st), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(std::memcmp(&st, &before, sizeof st), 0);
}

TEST_F(PosixIo, StatKeepsATimeAfter2038) {
    std::string path = dir.write_file("future", "x");
    const struct utimbuf times = {.actime = 1000000000, .modtime = time_t{INT32_MAX} + 100};
    ASSERT_EQ(_posix_utime(path.c_str(), &times), 0);
    struct stat system_record;
    ASSERT_EQ(::stat(path.c_str(), &system_record), 0);
    // Skipped where the file system cannot keep the time, since a wrong value then could not be
    // blamed on the wrapper.
    if (system_record.st_mtim.tv_sec != times.modtime) {
        GTEST_SKIP() << "this file system cannot store a time after 2038";
    }
    a_posix_statbuf st;
    ASSERT_EQ(_posix_stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.access_time, 1000000000);
    // INT32_MAX + 100 needs more than 32 bits; a narrower time field would wrap it.
    EXPECT_EQ(st.modification_time, int64_t{INT32_MAX} + 100);
}

TEST_F(PosixIo, PathCallsReportTheSystemsReason) {
    std::string file = dir.write_file("file", "x");
    EXPECT_EQ(_posix_access(file.c_str(), F_OK), 0);
    EXPECT_EQ(_posix_access(dir.file("missing").c_str(), F_OK), -1);
    EXPECT_EQ(errno, ENOENT);
    // A path that goes through a regular file fails with ENOTDIR.
    EXPECT_EQ(_posix_mkdir((file + "/sub").c_str(), 0755), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(_posix_chdir(file.c_str()), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(_posix_rename(file.c_str(), dir.file("renamed").c_str()), 0);
    EXPECT_EQ(_posix_unlink(dir.file("renamed").c_str()), 0);
    // The file is gone after the first unlink, so the second fails with ENOENT.
    EXPECT_EQ(_posix_unlink(dir.file("renamed").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PosixIo, CreatMakesAnEmptyFileForWritingOnADescriptorNotCloseOnExec) {
    std::string path = dir.write_file("old", "old content");
    int fd = _posix_creat(path.c_str(), 0644);
    ASSERT_GE(fd, 0);
    // Unlike the other open wrappers, creat leaves the descriptor inheritable.
    EXPECT_FALSE(is_close_on_exec(fd));
    EXPECT_EQ(_posix_write(fd, "new", 3), 3);
    _posix_close(fd);
    // The 11 old bytes are gone: creat truncates, and only the 3 new bytes remain.
    EXPECT_EQ(read_file(path), "new");
}

TEST_F(PosixIo, UmaskReturnsThePreviousMask) {
    mode_t original = _posix_umask(027);
    // Setting the original mask back returns the 027 set just before.
    EXPECT_EQ(_posix_umask(original), 027u);
}

TEST_F(PosixIo, MmapMapsTheFileAndGivesNullOnFailure) {
    int fd = open_fixture("mapped bytes");
    void* mapped = unix_mmap(nullptr, 12, PROT_READ, MAP_PRIVATE, fd, 0);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(mapped), 12), "mapped bytes");
    EXPECT_EQ(unix_munmap(mapped, 12), 0);
    _posix_close(fd);

    // Failure comes back as nullptr rather than MAP_FAILED; descriptor -1 without MAP_ANONYMOUS
    // fails with EBADF.
    EXPECT_EQ(unix_mmap(nullptr, 12, PROT_READ, MAP_PRIVATE, -1, 0), nullptr);
    EXPECT_EQ(errno, EBADF);
}

// The handle of a descriptor is that same number, shown with 7, which need not be open.
TEST_F(PosixIo, OsHandleIsTheDescriptor) { EXPECT_EQ(_posix_os_handle(7), 7); }

}  // namespace
