// Moving bytes within an open INI file: file_memcpy and file_strcpy.
#include "config/file/cfgfileops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "fileops_probe.h"
#include "support/temp_dir.h"

namespace {

// length bytes that differ from their neighbours, so a misplaced piece shows.
std::string numbered_bytes(size_t length) {
    // Byte k is '!' + k % 89, so the pattern repeats every 89 bytes (k = 89 gives '!' again), and
    // a shift by fewer than 89 bytes changes some byte.
    std::string bytes;
    for (size_t k = 0; k < length; ++k)
        bytes += static_cast<char>('!' + k % 89);
    return bytes;
}

// The bytes after moving count bytes from from to to, as memmove does in memory.
std::string moved_in_memory(std::string bytes, size_t to, size_t from, size_t count) {
    // The source is copied out before the replace, so overlapping ranges end as memmove leaves
    // them. The resize lets a target past the end grow the text: moving 4 bytes from 0 to 8 in 10
    // bytes gives 12.
    const std::string source = bytes.substr(from, count);
    if (bytes.size() < to + count) bytes.resize(to + count);
    bytes.replace(to, count, source);
    return bytes;
}

ssize_t write_fails_eio(int, const void*, size_t) {
    errno = EIO;
    return -1;
}

class CfgFileMove : public ::testing::Test {
protected:
    // Rewrites app.ini and reopens it, so every case starts from the same bytes.
    void open_with(const std::string& bytes) {
        path = dir.write_file("app.ini", bytes);
        ASSERT_EQ(file.cfg_open(path.c_str(), O_RDWR, 0), 1u);
    }

    TempDir dir;
    std::string path;
    FileOpsProbe file;
};

// Case one copies "abcde" over offsets 2 to 6, giving "ab" + "abcde" + "hij". A count of 0 and a
// target equal to the source leave the file as it was.
TEST_F(CfgFileMove, MemcpyCopiesSmallRangesEitherWay) {
    const struct {
        int64_t to;
        int64_t from;
        int count;
        const char* after;
    } cases[] = {
        {2, 0, 5, "ababcdehij"}, {0, 3, 4, "defgefghij"}, {8, 0, 4, "abcdefghabcd"},
        {4, 4, 3, "abcdefghij"}, {1, 0, 0, "abcdefghij"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        open_with("abcdefghij");
        file.file_memcpy(c.to, c.from, c.count);
        EXPECT_EQ(read_file(path), c.after);
    }
}

// == inside EXPECT_TRUE keeps gtest from printing two 5000-byte strings on failure. The case
// {4000, 0, 2500} grows the file to 6500 bytes.
TEST_F(CfgFileMove, MemcpyCopiesMoreThanOnePieceAndOverlapsSafely) {
    const std::string text = numbered_bytes(5000);
    const struct {
        size_t to;
        size_t from;
        size_t count;
    } cases[] = {{1500, 100, 3000}, {100, 1500, 3000}, {4000, 0, 2500}, {0, 2047, 2049}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to << " <- " << c.from << " x " << c.count);
        open_with(text);
        file.file_memcpy(static_cast<int64_t>(c.to), static_cast<int64_t>(c.from), static_cast<int>(c.count));
        EXPECT_TRUE(read_file(path) == moved_in_memory(text, c.to, c.from, c.count));
    }
}

// The last case would need an end offset of INT64_MAX + 1, which cannot be held in an int64_t.
TEST_F(CfgFileMove, MemcpyRefusesRangesOutsideTheFileAndChangesNothing) {
    const struct {
        const char* what;
        int64_t to;
        int64_t from;
        int count;
    } cases[] = {
        {"source runs past the end", 0, 8, 3}, {"source starts past the end", 0, 11, 1},
        {"negative count", 0, 2, -1},          {"negative source", 0, -1, 2},
        {"negative target", -1, 0, 2},         {"target end beyond any offset", INT64_MAX - 1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_with("abcdefghij");
        file.file_memcpy(c.to, c.from, c.count);
        EXPECT_EQ(read_file(path), "abcdefghij");
    }
}

// strcpy moves the bytes from `from` to the size field's end, and the size becomes size + to -
// from. For {2, 5}, "56789" lands at 2, the bytes past it stay in the file, and the size field
// drops to 7 while the file keeps 10 bytes.
TEST_F(CfgFileMove, StrcpyMovesTheTextAndItsEnd) {
    const struct {
        int64_t to;
        int64_t from;
        const char* after;
        int64_t size;
    } cases[] = {
        {3, 0, "0120123456789", 13}, {2, 5, "0156789789", 7},  {10, 4, "0123456789456789", 16},
        {0, 10, "0123456789", 0},    {6, 6, "0123456789", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        open_with("0123456789");
        file.file_strcpy(c.to, c.from);
        EXPECT_EQ(read_file(path), c.after);
        EXPECT_EQ(file.size(), c.size);
    }
}

// The expected size is text.size() + to - from.
TEST_F(CfgFileMove, StrcpyMovesLongTextsInPiecesEitherWay) {
    const std::string text = numbered_bytes(3000);
    const struct {
        size_t to;
        size_t from;
    } cases[] = {{1500, 100}, {100, 1500}, {1025, 1}, {0, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to << " <- " << c.from);
        open_with(text);
        file.file_strcpy(static_cast<int64_t>(c.to), static_cast<int64_t>(c.from));
        EXPECT_TRUE(read_file(path) == moved_in_memory(text, c.to, c.from, text.size() - c.from));
        EXPECT_EQ(file.size(), static_cast<int64_t>(text.size() + c.to - c.from));
    }
}

// set_size changes only the size field. A field of 20 over a 10-byte file counts as out of range.
TEST_F(CfgFileMove, StrcpyRefusesOffsetsOutsideTheTextAndChangesNothing) {
    const struct {
        const char* what;
        int64_t to;
        int64_t from;
        int64_t size;
    } cases[] = {
        {"source past the end", 0, 11, 10}, {"target past the end", 11, 2, 10},       {"negative source", 0, -1, 10},
        {"negative target", -3, 2, 10},     {"size field beyond the file", 5, 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_with("0123456789");
        file.set_size(c.size);
        file.file_strcpy(c.to, c.from);
        EXPECT_EQ(read_file(path), "0123456789");
        EXPECT_EQ(file.size(), c.size);
    }
}

// The write fails with EIO, and the size field stays 10 rather than taking the moved length.
TEST_F(CfgFileMove, StrcpyWhoseWriteFailsKeepsTheSizeField) {
    open_with("0123456789");
    ScopedOverride failing(posix_syscalls.write, &write_fails_eio);
    file.file_strcpy(3, 0);
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(read_file(path), "0123456789");
}

}  // namespace
