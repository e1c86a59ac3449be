/*
 * Checks CryptoRandIStream. It reads /dev/urandom through an open descriptor when it can, and
 * otherwise builds a generator seeded at construction. The posix_syscalls table is the seam:
 * ScopedOverride swaps one entry for a test function while the override lives. The WithoutDevice
 * fixture makes opening the device fail and serves fopen of it from memory, so the generator path
 * runs with a known key. Other tests replace read or close after construction to drive the
 * descriptor path.
 */
#include "core/cryptorand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/posix/posixsyscalls.h"

namespace {

// Both replacement functions compare paths against this string, and send any other path to the
// real call.
const char DEVICE[] = "/dev/urandom";

// Seam replacements. The device cannot be opened by open(2); fopen of the
// device answers a memory stream over device_bytes, or NULL when
// device_unreadable is set.
std::string device_bytes;
// Setting this makes fopen of the device fail with EACCES.
bool device_unreadable = false;
// Counts every fclose through the seam, which shows whether the seed stream was closed.
int device_fcloses = 0;

int open_without_device(const char* path, int flags, mode_t mode) {
    if (std::strcmp(path, DEVICE) == 0) {
        errno = ENOENT;
        return -1;
    }
    return ::open(path, flags, mode);
}

FILE* fopen_memory_device(const char* path, const char* mode) {
    if (std::strcmp(path, DEVICE) != 0) {
        return ::fopen(path, mode);
    }
    if (device_unreadable) {
        errno = EACCES;
        return nullptr;
    }
    // The string is global, so the memory stream's buffer outlives the stream. SetUp refills it
    // before each construction.
    return fmemopen(device_bytes.data(), device_bytes.size(), mode);
}

int counting_fclose(FILE* stream) {
    ++device_fcloses;
    return ::fclose(stream);
}

// Little-endian bytes of the 624 key words 0x9E3779B9 * (i + 1).
std::string seed_key_bytes() {
    // 624 words of 4 bytes each, written low byte first, give 2496 bytes.
    std::string bytes;
    for (uint32_t i = 0; i < 624; ++i) {
        uint32_t word = 0x9E3779B9u * (i + 1);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>(word >> shift));
        }
    }
    return bytes;
}

class WithoutDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals outlive each test, so each test starts from the full key and a readable
        // device.
        device_bytes = seed_key_bytes();
        device_unreadable = false;
        device_fcloses = 0;
    }

    // Members are built before the test body and destroyed after it, so the overrides cover the
    // whole life of each stream the test makes.
    ScopedOverride<decltype(posix_syscalls.open)> no_open_{posix_syscalls.open, &open_without_device};
    ScopedOverride<decltype(posix_syscalls.fopen)> memory_fopen_{posix_syscalls.fopen, &fopen_memory_device};
    ScopedOverride<decltype(posix_syscalls.fclose)> counted_fclose_{posix_syscalls.fclose, &counting_fclose};
};

std::vector<unsigned char> get(CryptoRandIStream& stream, unsigned n, unsigned* delivered) {
    // Bytes that do_get leaves unwritten keep 0xAA, which the short-read test checks.
    std::vector<unsigned char> bytes(n + 1, 0xAA);
    *delivered = stream.do_get(bytes.data(), n);
    bytes.resize(n);
    return bytes;
}

TEST(CryptoRandIStream, ReadsTheSystemDeviceWhenItOpens) {
    CryptoRandIStream stream;
    // An open device means no generator is made.
    EXPECT_EQ(stream.generator, nullptr);
    EXPECT_NE(stream.device.fd, -1);
    unsigned delivered = 0;
    std::vector<unsigned char> first = get(stream, 16, &delivered);
    EXPECT_EQ(delivered, 16u);
    std::vector<unsigned char> second = get(stream, 16, &delivered);
    EXPECT_EQ(delivered, 16u);
    // Two independent 16-byte reads are expected to differ.
    EXPECT_NE(first, second);
    EXPECT_EQ(stream.do_get(first.data(), 0), 0u);
}

// The outputs of MT19937 seeded by array with the key words above, from the
// reference algorithm (CPython's random module): 0xb771e514, 0xa15cdcf8, 0x4c2af64d.
TEST_F(WithoutDevice, GeneratorSeededFromTheDeviceDeliversWholeWordsLeastSignificantFirst) {
    CryptoRandIStream stream;
    ASSERT_NE(stream.generator, nullptr);
    EXPECT_EQ(stream.device.fd, -1);
    // The seed stream is read and closed once during construction.
    EXPECT_EQ(device_fcloses, 1);

    unsigned delivered = 0;
    // Each request starts on a fresh word. Six bytes take all of 0xb771e514 and the two low bytes
    // of 0xa15cdcf8, and that word's other two bytes are dropped. So the next 4 bytes come from
    // 0x4c2af64d.
    EXPECT_EQ(get(stream, 6, &delivered), (std::vector<unsigned char>{0x14, 0xe5, 0x71, 0xb7, 0xf8, 0xdc}));
    EXPECT_EQ(delivered, 6u);
    EXPECT_EQ(get(stream, 4, &delivered), (std::vector<unsigned char>{0x4d, 0xf6, 0x2a, 0x4c}));
    EXPECT_EQ(delivered, 4u);
    EXPECT_EQ(stream.do_get(nullptr, 0), 0u);
}

TEST_F(WithoutDevice, GeneratorFallsBackToTheTimeSeedWhenTheDeviceGivesTooFewWords) {
    // 2495 bytes is one byte short of 624 whole words, so the device seed is rejected.
    device_bytes.resize(623 * 4 + 3);
    CryptoRandIStream stream;
    ASSERT_NE(stream.generator, nullptr);
    EXPECT_EQ(device_fcloses, 1);
    unsigned delivered = 0;
    std::vector<unsigned char> bytes = get(stream, 4, &delivered);
    EXPECT_EQ(delivered, 4u);
    // The first word then differs from the device-seeded one.
    EXPECT_NE(bytes, (std::vector<unsigned char>{0x14, 0xe5, 0x71, 0xb7}));
}

TEST_F(WithoutDevice, GeneratorSeedsFromTimeWhenTheDeviceCannotBeOpenedAtAll) {
    device_unreadable = true;
    CryptoRandIStream first;
    CryptoRandIStream second;
    ASSERT_NE(first.generator, nullptr);
    ASSERT_NE(second.generator, nullptr);
    // fopen failed, so there was no stream to close. The two time-seeded streams still differ over
    // 1000 bytes.
    EXPECT_EQ(device_fcloses, 0);
    unsigned delivered_first = 0;
    unsigned delivered_second = 0;
    std::vector<unsigned char> a = get(first, 1000, &delivered_first);
    std::vector<unsigned char> b = get(second, 1000, &delivered_second);
    EXPECT_EQ(delivered_first, 1000u);
    EXPECT_EQ(delivered_second, 1000u);
    EXPECT_NE(a, b);
}

// Device read replacements: a short device, a failing one, and a close recorder.
int reads_made = 0;
ssize_t five_bytes_then_end(int, void* buf, size_t n) {
    // The first call that asks for at least five bytes gets five 0x5A bytes. Every call after that
    // reports end of file.
    if (reads_made++ > 0 || n < 5) {
        return 0;
    }
    std::memset(buf, 0x5A, 5);
    return 5;
}

ssize_t failing_read(int, void*, size_t) {
    errno = EIO;
    return -1;
}

std::vector<int> closed_descriptors;
int recording_close(int fd) {
    closed_descriptors.push_back(fd);
    return ::close(fd);
}

TEST(CryptoRandIStream, ShortDeviceReadShowsInTheCountAndNeverSwitchesToTheGenerator) {
    CryptoRandIStream stream;
    ASSERT_EQ(stream.generator, nullptr);
    reads_made = 0;
    // Installed after construction, so only the reads made by do_get are replaced.
    ScopedOverride short_read(posix_syscalls.read, &five_bytes_then_end);
    unsigned delivered = 0;
    std::vector<unsigned char> bytes = get(stream, 16, &delivered);
    EXPECT_EQ(delivered, 5u);
    EXPECT_EQ(bytes[4], 0x5A);
    // The count is 5, and byte 5 keeps 0xAA, so it was not written.
    EXPECT_EQ(bytes[5], 0xAA);

    // The next read reaches the end. Nothing is delivered, eof is set, and the stream keeps using
    // the device.
    EXPECT_EQ(stream.do_get(bytes.data(), 16), 0u);
    EXPECT_EQ(stream.eof, 1u);
    EXPECT_EQ(stream.generator, nullptr);
}

TEST(CryptoRandIStream, FailingDeviceReadDeliversNothingAndRecordsTheError) {
    CryptoRandIStream stream;
    ASSERT_EQ(stream.generator, nullptr);
    ScopedOverride broken_read(posix_syscalls.read, &failing_read);
    unsigned char bytes[16];
    EXPECT_EQ(stream.do_get(bytes, 16), 0u);
    EXPECT_EQ(stream.device.eof, 1u);
    // The read error sets the device's eof and stores errno in device.code. stream.eof is set too,
    // and later calls also give 0.
    EXPECT_EQ(stream.device.code, static_cast<uint32_t>(EIO));
    EXPECT_EQ(stream.eof, 1u);
    EXPECT_EQ(stream.do_get(bytes, 16), 0u);
    EXPECT_EQ(stream.generator, nullptr);
}

TEST(CryptoRandIStream, DestructionClosesTheDevice) {
    closed_descriptors.clear();
    ScopedOverride recorded_close(posix_syscalls.close, &recording_close);
    int fd = -1;
    {
        CryptoRandIStream stream;
        fd = stream.device.fd;
        ASSERT_NE(fd, -1);
    }
    // There is exactly one close, on the descriptor the stream held.
    EXPECT_EQ(closed_descriptors, std::vector<int>{fd});
}

}  // namespace
