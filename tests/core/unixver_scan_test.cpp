// The version record search over large and sparse files: holes are skipped
// where the file system tells them, and nothing at or past the scan limit is
// read, so a huge sparse file costs no time either way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "core/unixver.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/version_record_fixture.h"

namespace unixver_scan_test {
namespace {

using namespace std::string_literals;

constexpr int64_t MIB = int64_t{1} << 20;
// 16 TiB less a MiB: ext4 holds no file of 16 TiB (tmpfs would).
constexpr int64_t HUGE_SPARSE_SIZE = (int64_t{16} << 40) - MIB;
constexpr int64_t LIMIT = VERSION_RECORD_SCAN_LIMIT;

// A sparse file of size bytes at path holding each piece at its offset; the
// rest is hole.
void write_sparse_file(const std::string& path, int64_t size,
                       const std::vector<std::pair<int64_t, std::string>>& pieces) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_NE(fd, -1) << path;
    ASSERT_EQ(ftruncate(fd, size), 0) << path << ": " << errno;
    for (const auto& [offset, bytes] : pieces)
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size())) << offset;
    close(fd);
}

int64_t bytes_read = 0;

ssize_t counting_read(int fd, void* buffer, size_t size) {
    const ssize_t got = read(fd, buffer, size);
    if (got > 0) bytes_read += got;
    return got;
}

// lseek of a file system that tells no holes.
off_t lseek_without_holes(int fd, off_t offset, int whence) {
    if (whence == SEEK_DATA || whence == SEEK_HOLE) {
        errno = EINVAL;
        return -1;
    }
    return lseek(fd, offset, whence);
}

// How a scan runs: on the file system as it is, or as on one that tells no holes.
enum class Holes { TOLD, NOT_TOLD };

// Runs scan in a child process (ended after 20 seconds, so a scan that reads
// a huge file fails rather than holds the run) with reads counted, holes told
// or not. Returns what the child printed, then the count of bytes read.
std::string scan_in_child(Holes holes, const std::function<void()>& scan) {
    ChildResult result = run_in_child([&] {
        alarm(20);
        ScopedOverride count_reads(posix_syscalls.read, &counting_read);
        ScopedOverride no_holes(posix_syscalls.lseek,
                                holes == Holes::TOLD ? posix_syscalls.lseek : &lseek_without_holes);
        scan();
        std::printf(" read %lld\n", static_cast<long long>(bytes_read));
        return 0;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.signal << " " << result.err;
    return result.out;
}

// Scans the file at path and prints the module found, or "none".
void print_module(const std::string& path) {
    tc info;
    if (__Get_dbversion_info(path.c_str(), &info, 0) != INFO_FOUND) {
        std::printf("none");
        return;
    }
    std::printf("%s at %lld", __Find_arg(&info, "MODULE"), static_cast<long long>(info.file_offset));
}

TEST(VersionRecordScan, AHugeSparseFileIsScannedQuicklyWhetherOrNotItsHolesAreTold) {
    TempDir dir;
    const std::string path = dir.file("sparse");
    write_sparse_file(path, HUGE_SPARSE_SIZE, {{HUGE_SPARSE_SIZE - 100, version_record({{"MODULE", "late"}})}});
    EXPECT_EQ(scan_in_child(Holes::TOLD, [&] { print_module(path); }), "none read 0\n");
    EXPECT_EQ(scan_in_child(Holes::NOT_TOLD, [&] { print_module(path); }), "none read " + std::to_string(LIMIT) + "\n");
}

TEST(VersionRecordScan, FindsARecordAfterAHoleButNoMatchAcrossOne) {
    TempDir dir;
    const std::string after_hole = dir.file("after-hole");
    write_sparse_file(after_hole, 2 * MIB, {{0, "head"}, {MIB, version_record({{"MODULE", "m"}})}});
    // A marker cut by a hole: its start ends a run of data, "ULE" begins the next.
    const std::string split = dir.file("split");
    const std::string before = "@@==Version==@1@MOD";
    write_sparse_file(split, 2 * MIB,
                      {{64 * 1024 - static_cast<int64_t>(before.size()), before}, {MIB, "ULE=m\0\0\0"s}});
    for (Holes holes : {Holes::TOLD, Holes::NOT_TOLD}) {
        std::string found = scan_in_child(holes, [&] { print_module(after_hole); });
        EXPECT_EQ(found.substr(0, found.find(" read")), "m at " + std::to_string(MIB + 16));
        found = scan_in_child(holes, [&] { print_module(split); });
        EXPECT_EQ(found.substr(0, found.find(" read")), "none");
    }
}

TEST(VersionRecordScan, ASparseFileWhoseDataEndsEarlyIsNotReadThroughItsLastHole) {
    TempDir dir;
    const std::string path = dir.file("head-only");
    write_sparse_file(path, int64_t{1} << 30, {{0, "head"}});
    const std::string seen = scan_in_child(Holes::TOLD, [&] { print_module(path); });
    ASSERT_EQ(seen.substr(0, seen.find(" read")), "none");
    // What the file system keeps of the head: a block or a few, never the hole.
    EXPECT_LE(std::stoll(seen.substr(seen.find(" read") + 6)), MIB);
}

TEST(VersionRecordScan, FindsARecordWhoseClosingNulBytesFallInAHole) {
    TempDir dir;
    const std::string path = dir.file("nuls-in-hole");
    const std::string record = "@@==Version==@1@MODULE=m";
    write_sparse_file(path, 2 * MIB, {{64 * 1024 - static_cast<int64_t>(record.size()), record}});
    for (Holes holes : {Holes::TOLD, Holes::NOT_TOLD}) {
        const std::string found = scan_in_child(holes, [&] { print_module(path); });
        EXPECT_EQ(found.substr(0, found.find(" read")), "m at " + std::to_string(64 * 1024 - 8));
    }
}

TEST(VersionRecordScan, ReadsNothingAtOrPastTheLimit) {
    TempDir dir;
    // The marker, then "MODULE=m", "KEY=value", the empty string and the final NUL: 21 bytes of text.
    const std::string record = version_record({{"MODULE", "m"}, {"KEY", "value"}});
    const int64_t record_size = static_cast<int64_t>(record.size());
    const struct {
        const char* name;
        int64_t offset;
        const char* expected;  // the module and the bytes of text read, or "none"
    } cases[] = {
        {"record ending at the limit", LIMIT - record_size, "m 21"},
        {"record whose entries end before the limit, its end cut", LIMIT - record_size + 2, "m 19"},
        {"record cut one byte into its last entry, which is left out", LIMIT - 16 - 10, "m 10"},
        {"record cut inside its last entry", LIMIT - record_size + 4, "none"},
        {"marker ending at the limit", LIMIT - 16, "none"},
        {"record at the limit", LIMIT, "none"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("f");
        write_sparse_file(path, LIMIT + 2 * MIB, {{c.offset, record + "tail"}});
        for (Holes holes : {Holes::TOLD, Holes::NOT_TOLD}) {
            std::string seen = scan_in_child(holes, [&] {
                tc info;
                if (__Get_dbversion_info(path.c_str(), &info, 0) == INFO_FOUND) {
                    std::printf("%s %u", __Find_arg(&info, "MODULE"), info.bytes_read);
                } else {
                    std::printf("none");
                }
            });
            EXPECT_EQ(seen.substr(0, seen.find(" read")), c.expected) << c.name;
        }
    }
}

TEST(VersionRecordScan, ADescriptorIsScannedFromWhereItStandsAndTheLimitCountsFromThere) {
    TempDir dir;
    const std::string path = dir.file("two-records");
    const int64_t start = 4096;
    write_sparse_file(path, start + LIMIT + MIB,
                      {{10, product_version_record("first", 1, 0, 0, 1)},
                       {start + LIMIT - 400, product_version_record("second", 2, 0, 0, 2)}});
    for (Holes holes : {Holes::TOLD, Holes::NOT_TOLD}) {
        std::string seen = scan_in_child(holes, [&] {
            int fd = open(path.c_str(), O_RDONLY);
            int numbers[4] = {0, 0, 0, 0};
            if (fd == -1 || lseek(fd, start, SEEK_SET) != start) return;
            unsigned found = GetZORUnixVerOfDescriptor(fd, &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
            std::printf("%u %d.%d.%d.%d", found, numbers[0], numbers[1], numbers[2], numbers[3]);
            close(fd);
        });
        EXPECT_EQ(seen.substr(0, seen.find(" read")), "1 2.0.0.2");
    }
}

}  // namespace
}  // namespace unixver_scan_test
