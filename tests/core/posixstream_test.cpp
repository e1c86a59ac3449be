/*
 * Tests for PosixIStream and PosixOStream: whole and counted copies, reads and skips at the end of
 * a file, failures of read, write, close and ftruncate, requests split across system calls, output
 * through a stream buffer, opening, reopening, descriptor ownership and share-mode opens. Each
 * fault or recording is put in place by a ScopedOverride on an entry of posix_syscalls and undone
 * when its scope ends. The replacements forward to the replaced_* pointers, which SetUp fills with
 * the seam's entries before any override is installed. The recorders and fault settings are
 * globals shared by all tests, so each test resets or sets the ones it reads.
 */
#include "core/posix/posixstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/posix/posixsyscalls.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "test_helpers.h"

namespace {

// Text that repeats every 53 bytes, a prime, so that it never lines up with a buffer's size.
std::string prime_cycle_pattern(size_t length) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        // Letters start at 'A' and wrap every 53 bytes, so byte 53 is 'A' again and a misplaced
        // 4096-byte piece shows up as shifted text.
        text[i] = static_cast<char>('A' + i % 53);
    }
    return text;
}

// Seam replacements: the write recorder passes each call on to the call it
// replaced; the failing ones fail with the errno of the test.
ssize_t (*replaced_write)(int, const void*, size_t);
// Holds one entry per write call, in call order; SetUp empties it.
std::vector<size_t> write_sizes;
// Forwards through replaced_write, never through the seam itself, so installing this as the seam's
// write does not call itself.
ssize_t recording_write(int fd, const void* buf, size_t n) {
    write_sizes.push_back(n);
    return replaced_write(fd, buf, n);
}

int injected_errno;
// The number of writes let through before the next one fails; with 1, a copy's first 4096-byte
// write lands and its second fails.
unsigned writes_before_failure;
ssize_t write_failing_later(int fd, const void* buf, size_t n) {
    if (writes_before_failure == 0) {
        errno = injected_errno;
        return -1;
    }
    --writes_before_failure;
    return replaced_write(fd, buf, n);
}

ssize_t read_that_fails(int, void*, size_t) {
    errno = injected_errno;
    return -1;
}

ssize_t (*replaced_read)(int, void*, size_t);
// Caps every read at 7 bytes, so a 4096-byte piece can only be filled by many reads; the test then
// checks that the writes still come out as whole pieces.
ssize_t read_seven_at_a_time(int fd, void* buf, size_t n) { return replaced_read(fd, buf, std::min<size_t>(n, 7)); }

int ftruncate_that_fails(int, off_t) {
    errno = injected_errno;
    return -1;
}

// Reset to 0 in SetUp.
unsigned close_calls;
int (*replaced_close)(int);
int counting_close(int fd) {
    ++close_calls;
    return replaced_close(fd);
}

// Closes the descriptor, then reports failure, as a file system does that
// reports a failed write only at close.
int close_that_fails(int fd) {
    // The real close runs first, so the descriptor is truly gone and a test can check that the
    // stream forgets it even though close reports failure.
    replaced_close(fd);
    errno = injected_errno;
    return -1;
}

// Pretend transfers that claim every byte asked for without touching memory,
// so requests beyond what the system takes in one call can be watched.
std::vector<size_t> transfer_sizes;
// Claims the whole request without touching buf, so a one-byte buffer can stand behind a request
// of gigabytes.
ssize_t pretend_read(int, void*, size_t n) {
    transfer_sizes.push_back(n);
    return static_cast<ssize_t>(n);
}
ssize_t pretend_write(int, const void*, size_t n) {
    transfer_sizes.push_back(n);
    return static_cast<ssize_t>(n);
}

// F_GETFD fails with EBADF on a descriptor that is not open.
bool descriptor_is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

class FileStreams : public ::testing::Test {
protected:
    // Only write_sizes and close_calls are reset here; injected_errno and writes_before_failure
    // are set by each test that uses them, and transfer_sizes is cleared within its test.
    void SetUp() override {
        replaced_write = posix_syscalls.write;
        replaced_read = posix_syscalls.read;
        replaced_close = posix_syscalls.close;
        write_sizes.clear();
        close_calls = 0;
    }

    TempDir dir;
};

TEST_F(FileStreams, AFileIsCopiedWholeInPiecesOf4096) {
    const std::string data = prime_cycle_pattern(10000);
    const std::string from = dir.write_file("in.bin", data);
    const std::string to = dir.file("out.bin");

    PosixIStream in;
    PosixOStream out;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0777), 1u);
    ASSERT_EQ(out.open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), 1u);
    {
        ScopedOverride record(posix_syscalls.write, &recording_write);
        // 0xFFFFFFFF is far beyond the file's 10000 bytes, so the copy stops at the end of the
        // input and sets in.eof.
        in.append_to(out, 0xFFFFFFFF);
    }
    out.close();

    // 10000 = 4096 + 4096 + 1808: two full pieces and the remainder.
    EXPECT_EQ(write_sizes, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(in.eof, 1u);
    EXPECT_EQ(in.code, 0u);
    EXPECT_EQ(out.eof, 0u);
    EXPECT_EQ(read_file(to), data);
}

TEST_F(FileStreams, ACountedCopyTakesExactlyTheCount) {
    const std::string data = prime_cycle_pattern(10000);
    const std::string from = dir.write_file("in.bin", data);
    const std::string to = dir.file("out.bin");

    PosixIStream in;
    PosixOStream out;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    ASSERT_EQ(out.open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), 1u);
    // Stops after 100 of 10000 bytes; the input has not reached its end, and its next read picks
    // up at byte 100.
    in.append_to(out, 100);
    out.close();

    EXPECT_EQ(in.eof, 0u);
    EXPECT_EQ(read_file(to), data.substr(0, 100));
    unsigned char next[3];
    EXPECT_EQ(in.do_get(next, 3), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(next), 3), data.substr(100, 3));
}

TEST_F(FileStreams, ShortReadsOfTheSystemStillGiveWholePieces) {
    const std::string data = prime_cycle_pattern(5000);
    const std::string from = dir.write_file("in.bin", data);
    const std::string to = dir.file("out.bin");

    PosixIStream in;
    PosixOStream out;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    ASSERT_EQ(out.open(to.c_str(), O_WRONLY | O_CREAT, 0666), 1u);
    {
        ScopedOverride short_reads(posix_syscalls.read, &read_seven_at_a_time);
        ScopedOverride record(posix_syscalls.write, &recording_write);
        in.append_to(out, 0xFFFFFFFF);
    }
    out.close();

    // 5000 = 4096 + 904, the same pieces as with full-size reads.
    EXPECT_EQ(write_sizes, (std::vector<size_t>{4096, 904}));
    EXPECT_EQ(read_file(to), data);
}

TEST_F(FileStreams, AReadPastTheEndEndsTheStreamAfterTheLastBytes) {
    const std::string from = dir.write_file("in.txt", "0123456789");
    PosixIStream in;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    unsigned char buf[16];

    // A request of zero bytes reads nothing and leaves the stream open.
    EXPECT_EQ(in.do_get(buf, 0), 0u);
    EXPECT_EQ(in.eof, 0u);
    EXPECT_EQ(in.do_get(buf, 16), 10u);
    // Returning the last 10 bytes does not yet end the stream; only the next read, which gets 0,
    // sets eof.
    EXPECT_EQ(in.eof, 0u);
    EXPECT_EQ(in.do_get(buf, 16), 0u);
    EXPECT_EQ(in.eof, 1u);
    EXPECT_EQ(in.code, 0u);
}

TEST_F(FileStreams, SkipBeyondTheEndReturnsWhatWasLeftAndEnds) {
    const std::string from = dir.write_file("in.bin", prime_cycle_pattern(3000));
    PosixIStream in;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    // Only 3000 bytes were left, so skip returns 3000 of the 5000 asked and ends the stream.
    EXPECT_EQ(in.skip(5000), 3000u);
    EXPECT_EQ(in.eof, 1u);
}

TEST_F(FileStreams, AFailingReadRecordsErrnoAndEndsTheStream) {
    const std::string folder = dir.make_dir("folder");
    PosixIStream directory;
    // open succeeds on a directory; the failure comes at the first read, which gives EISDIR.
    ASSERT_EQ(directory.open(folder.c_str(), O_RDONLY, 0), 1u);
    unsigned char buf[4];
    EXPECT_EQ(directory.do_get(buf, 4), 0u);
    EXPECT_EQ(directory.eof, 1u);
    EXPECT_EQ(directory.kind, 0u);
    EXPECT_EQ(directory.code, static_cast<uint32_t>(EISDIR));

    const std::string from = dir.write_file("in.txt", "abc");
    PosixIStream in;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    injected_errno = EIO;
    {
        ScopedOverride fail(posix_syscalls.read, &read_that_fails);
        EXPECT_EQ(in.do_get(buf, 4), 0u);
    }
    EXPECT_EQ(in.eof, 1u);
    EXPECT_EQ(in.code, static_cast<uint32_t>(EIO));
    // With the real read back in place, a stream that has ended still returns 0.
    EXPECT_EQ(in.do_get(buf, 4), 0u);
}

TEST_F(FileStreams, RequestsLargerThanOneSystemCallTakesMoveInPieces) {
    static unsigned char never_touched[1];
    // 0xC0000000 is three times 1 << 30, so the request must move as three pieces of 1 GiB each.
    const unsigned three_gib = 0xC0000000u;
    const std::vector<size_t> gib_pieces{1u << 30, 1u << 30, 1u << 30};

    PosixIStream in;
    // Descriptor 0 is borrowed with owns cleared, so the stream never closes it; the pretend read
    // never touches it either.
    in.fd = 0;
    in.owns = 0;
    transfer_sizes.clear();
    {
        ScopedOverride pretend(posix_syscalls.read, &pretend_read);
        EXPECT_EQ(in.do_get(never_touched, three_gib), three_gib);
    }
    EXPECT_EQ(transfer_sizes, gib_pieces);
    EXPECT_EQ(in.eof, 0u);

    PosixOStream out;
    out.fd = 1;
    out.owns = 0;
    transfer_sizes.clear();
    {
        ScopedOverride pretend(posix_syscalls.write, &pretend_write);
        EXPECT_EQ(out.do_put(never_touched, three_gib), three_gib);
    }
    EXPECT_EQ(transfer_sizes, gib_pieces);
    EXPECT_EQ(out.eof, 0u);
}

TEST_F(FileStreams, AWriteToAFullDeviceRecordsErrnoAndEndsTheStream) {
    PosixOStream out;
    // Every write to /dev/full fails with ENOSPC.
    ASSERT_EQ(out.open("/dev/full", O_WRONLY, 0), 1u);
    EXPECT_EQ(out.do_put(as_bytes("abc"), 3), 0u);
    EXPECT_EQ(out.eof, 1u);
    EXPECT_EQ(out.kind, 0u);
    EXPECT_EQ(out.code, static_cast<uint32_t>(ENOSPC));

    ScopedOverride record(posix_syscalls.write, &recording_write);
    EXPECT_EQ(out.do_put(as_bytes("abc"), 3), 0u);
    // Once ended, the stream makes no further write calls.
    EXPECT_TRUE(write_sizes.empty());
}

TEST_F(FileStreams, AWriteFailingMidwayStopsTheCopyWithTheBytesBeforeItKept) {
    const std::string data = prime_cycle_pattern(10000);
    const std::string from = dir.write_file("in.bin", data);
    const std::string to = dir.file("out.bin");

    PosixIStream in;
    PosixOStream out;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    ASSERT_EQ(out.open(to.c_str(), O_WRONLY | O_CREAT, 0666), 1u);
    injected_errno = EIO;
    // The first 4096-byte write lands and the second fails with EIO, so the file keeps exactly the
    // first piece while the input, which has not reached its end, keeps eof at 0.
    writes_before_failure = 1;
    {
        ScopedOverride fail(posix_syscalls.write, &write_failing_later);
        in.append_to(out, 0xFFFFFFFF);
    }
    out.close();

    EXPECT_EQ(out.eof, 1u);
    EXPECT_EQ(out.code, static_cast<uint32_t>(EIO));
    EXPECT_EQ(in.eof, 0u);
    EXPECT_EQ(read_file(to), data.substr(0, 4096));
}

TEST_F(FileStreams, AWriteErrorBehindAnOutputBufferShowsOnTheFileStream) {
    PosixOStream out;
    ASSERT_EQ(out.open("/dev/full", O_WRONLY, 0), 1u);
    {
        unsigned char storage[OSTREAM_BUFFER_SIZE];
        UTOStreamBuffer buffer(out, storage, sizeof storage);
        std::memcpy(buffer.cursor, "abc", 3);
        buffer.cursor += 3;
    }
    EXPECT_EQ(out.eof, 1u);
    EXPECT_EQ(out.code, static_cast<uint32_t>(ENOSPC));
}

TEST_F(FileStreams, ACopyThroughStreamBuffersWritesTheFileInBufferSizedPieces) {
    // One and a half buffers: one full write of the buffer, then a half-size write when the buffer
    // is destroyed at the end of the scope.
    const std::string data = prime_cycle_pattern(3 * OSTREAM_BUFFER_SIZE / 2);
    const std::string from = dir.write_file("in.bin", data);
    const std::string to = dir.file("out.bin");

    PosixIStream in;
    PosixOStream out;
    ASSERT_EQ(in.open(from.c_str(), O_RDONLY, 0), 1u);
    ASSERT_EQ(out.open(to.c_str(), O_WRONLY | O_CREAT, 0666), 1u);
    {
        ScopedOverride record(posix_syscalls.write, &recording_write);
        unsigned char storage[OSTREAM_BUFFER_SIZE];
        UTOStreamBuffer buffer(out, storage, sizeof storage);
        in.append_to(buffer, 0xFFFFFFFF);
    }
    out.close();

    EXPECT_EQ(write_sizes, (std::vector<size_t>{OSTREAM_BUFFER_SIZE, OSTREAM_BUFFER_SIZE / 2}));
    EXPECT_EQ(read_file(to), data);
}

TEST_F(FileStreams, NumbersWrittenToAFileStreamLandAsText) {
    const std::string to = dir.file("numbers.txt");
    PosixOStream out;
    ASSERT_EQ(out.open(to.c_str(), O_WRONLY | O_CREAT, 0666), 1u);
    out << -42L << 0.5 << static_cast<unsigned short>(7) << 18446744073709551615ULL;
    out.close();
    // The pieces are "-42", ".5" (0.5 is written without its leading zero), "7" and
    // "18446744073709551615", the largest unsigned 64-bit value.
    EXPECT_EQ(read_file(to), "-42.5718446744073709551615");
}

TEST_F(FileStreams, OpeningAMissingFileFailsWithItsErrno) {
    // The missing directory makes open fail with ENOENT even with O_CREAT.
    const std::string missing = dir.file("missing/file.txt");
    PosixIStream in;
    EXPECT_EQ(in.open(missing.c_str(), O_RDONLY, 0), 0u);
    EXPECT_EQ(in.fd, -1);
    EXPECT_EQ(in.kind, 0u);
    EXPECT_EQ(in.code, static_cast<uint32_t>(ENOENT));

    PosixOStream out;
    EXPECT_EQ(out.open(missing.c_str(), O_WRONLY | O_CREAT, 0666), 0u);
    EXPECT_EQ(out.fd, -1);
    EXPECT_EQ(out.code, static_cast<uint32_t>(ENOENT));

    EXPECT_EQ(out.sopen(missing.c_str(), O_WRONLY | O_CREAT, 0, 0666), 0u);
    EXPECT_EQ(out.code, static_cast<uint32_t>(ENOENT));
}

TEST_F(FileStreams, CloseOfAStreamThatNeverOpenedDoesNothing) {
    // The override is in place before the streams exist, so any close from their close() or
    // destructors is counted.
    ScopedOverride count(posix_syscalls.close, &counting_close);
    {
        PosixIStream in;
        in.close();
        EXPECT_EQ(in.fd, -1);
        PosixOStream out;
        out.close();
    }
    EXPECT_EQ(close_calls, 0u);
}

TEST_F(FileStreams, AFailingCloseIsRecordedAndTheDescriptorForgotten) {
    const std::string path = dir.write_file("file.txt", "abc");
    // Set before the streams open; only close_that_fails reads it.
    injected_errno = EIO;
    PosixOStream out;
    ASSERT_EQ(out.open(path.c_str(), O_WRONLY, 0), 1u);
    ASSERT_EQ(out.do_put(as_bytes("xyz"), 3), 3u);
    PosixIStream in;
    ASSERT_EQ(in.open(path.c_str(), O_RDONLY, 0), 1u);
    const int out_fd = out.fd;
    const int in_fd = in.fd;
    {
        ScopedOverride fail(posix_syscalls.close, &close_that_fails);
        out.close();
        in.close();
    }
    EXPECT_EQ(out.fd, -1);
    EXPECT_EQ(out.kind, 0u);
    EXPECT_EQ(out.code, static_cast<uint32_t>(EIO));
    EXPECT_FALSE(descriptor_is_open(out_fd));
    EXPECT_EQ(in.fd, -1);
    EXPECT_EQ(in.code, static_cast<uint32_t>(EIO));
    EXPECT_FALSE(descriptor_is_open(in_fd));
}

TEST_F(FileStreams, ReopeningClosesThePreviousFileAndDestructionClosesTheLast) {
    const std::string first = dir.write_file("first.txt", "first");
    const std::string second = dir.write_file("second.txt", "second");
    ScopedOverride count(posix_syscalls.close, &counting_close);
    int last_fd;
    {
        PosixIStream in;
        ASSERT_EQ(in.open(first.c_str(), O_RDONLY, 0), 1u);
        EXPECT_EQ(close_calls, 0u);
        ASSERT_EQ(in.open(second.c_str(), O_RDONLY, 0), 1u);
        // Opening the second file closed the first: one close so far.
        EXPECT_EQ(close_calls, 1u);
        last_fd = in.fd;
        unsigned char buf[6];
        EXPECT_EQ(in.do_get(buf, 6), 6u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "second");
    }
    // The destructor closed the second file.
    EXPECT_EQ(close_calls, 2u);
    EXPECT_FALSE(descriptor_is_open(last_fd));
}

TEST_F(FileStreams, ADescriptorNotOwnedIsForgottenButLeftOpen) {
    const std::string path = dir.write_file("file.txt", "x");
    PosixOStream out;
    ASSERT_EQ(out.open(path.c_str(), O_WRONLY, 0), 1u);
    int fd = out.fd;
    // With owns cleared, close forgets the descriptor without closing it, so the test closes it
    // itself below.
    out.owns = 0;
    out.close();
    EXPECT_EQ(out.fd, -1);
    EXPECT_TRUE(descriptor_is_open(fd));
    ::close(fd);
}

TEST_F(FileStreams, TruncateEmptiesTheFileAndMovesToItsStart) {
    const std::string path = dir.file("file.txt");
    PosixOStream out;
    ASSERT_EQ(out.open(path.c_str(), O_WRONLY | O_CREAT, 0666), 1u);
    ASSERT_EQ(out.do_put(as_bytes("hello world"), 11), 11u);

    EXPECT_EQ(out.truncate(), 1u);
    // After a successful truncate, the position is back at 0, so the next write lands at the start
    // of the now empty file.
    EXPECT_EQ(_posix_tell(out.fd), 0);
    EXPECT_EQ(read_file(path), "");

    ASSERT_EQ(out.do_put(as_bytes("new"), 3), 3u);
    out.close();
    EXPECT_EQ(read_file(path), "new");
}

TEST_F(FileStreams, TruncateWithoutAFileFailsAndRecordsNothing) {
    PosixOStream out;
    // No descriptor is open, so truncate returns 0 and leaves code at 0.
    EXPECT_EQ(out.truncate(), 0u);
    EXPECT_EQ(out.code, 0u);
}

TEST_F(FileStreams, AFailedTruncationKeepsThePositionAndRecordsErrno) {
    const std::string path = dir.file("file.txt");
    PosixOStream out;
    ASSERT_EQ(out.open(path.c_str(), O_WRONLY | O_CREAT, 0666), 1u);
    ASSERT_EQ(out.do_put(as_bytes("hello"), 5), 5u);
    injected_errno = EIO;
    {
        ScopedOverride fail(posix_syscalls.ftruncate, &ftruncate_that_fails);
        EXPECT_EQ(out.truncate(), 0u);
    }
    EXPECT_EQ(out.code, static_cast<uint32_t>(EIO));
    // The failed truncation leaves both the position and the five bytes written.
    EXPECT_EQ(_posix_tell(out.fd), 5);
    out.close();
    EXPECT_EQ(read_file(path), "hello");
}

TEST_F(FileStreams, TruncateOfADescriptorThatCannotSyncFailsWithItsErrno) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    PosixOStream out;
    // The pipe's write end cannot be synced, so truncate fails with EINVAL.
    out.fd = ends[1];
    EXPECT_EQ(out.truncate(), 0u);
    EXPECT_EQ(out.code, static_cast<uint32_t>(EINVAL));
    out.close();
    ::close(ends[0]);
}

TEST_F(FileStreams, SopenRefusesASecondWriterWhileAnotherProcessWrites) {
    const std::string path = dir.write_file("locked.txt", "held");
    ForkedHolder holder([&] {
        // Static, so the stream outlives the lambda and keeps its descriptor open in the child
        // until release.
        static PosixOStream writer;
        return writer.sopen(path.c_str(), O_WRONLY, 0, 0) == 1 ? 0 : 1;
    });
    ASSERT_TRUE(holder.ready());

    PosixOStream second;
    EXPECT_EQ(second.sopen(path.c_str(), O_WRONLY, 0, 0), 0u);
    EXPECT_EQ(second.fd, -1);
    // While the child holds the file, a second writer is refused with EAGAIN and keeps no
    // descriptor.
    EXPECT_EQ(second.code, static_cast<uint32_t>(EAGAIN));

    PosixIStream reader;
    // POSIX_SHARE_NO_LOCK opens for reading despite the writer and can read the file's first four
    // bytes.
    EXPECT_EQ(reader.sopen(path.c_str(), O_RDONLY, POSIX_SHARE_NO_LOCK, 0), 1u);
    unsigned char buf[4];
    EXPECT_EQ(reader.do_get(buf, 4), 4u);

    holder.release();
    // The same stream, refused before, opens once the child has let go.
    EXPECT_EQ(second.sopen(path.c_str(), O_WRONLY, 0, 0), 1u);
}

}  // namespace
