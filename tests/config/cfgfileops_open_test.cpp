// The INI file layer's opens, closes and descriptor pass-throughs, on real files.
#include "config/file/cfgfileops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/posix/posixio.h"
#include "core/posix/posixsyscalls.h"
#include "fileops_probe.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

// Passed as the share argument to _posix_sopen and cfg_openex.
constexpr int SHARE_WRITE_LOCK = 0x10;
// 5 << 30 is 5368709120, beyond 32 bits, so a size or offset cut to 32 bits would show.
constexpr int64_t FIVE_GIB = int64_t{5} << 30;

// F_GETFD fails on a descriptor that is not open.
bool descriptor_is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_that_must_not_run(const char*, int, mode_t) {
    ADD_FAILURE() << "open was called";
    errno = EIO;
    return -1;
}

// Global because close_recorded is installed as a plain function pointer and cannot capture.
std::vector<int> closed_descriptors;
// Records the descriptors closed that were open for I/O; one that only held
// a name while it was checked (O_PATH) is closed unrecorded.
int close_recorded(int fd) {
    // The flags are read before the close, since a closed descriptor has none.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_PATH) == 0) closed_descriptors.push_back(fd);
    return ::close(fd);
}

// Only SEEK_END is faked. Other seeks reach the real file, so the position stays true.
off_t end_five_gib_away(int fd, off_t offset, int whence) {
    return whence == SEEK_END ? FIVE_GIB : ::lseek(fd, offset, whence);
}

// Every seek fails, so the open cannot measure the file.
off_t seek_fails_espipe(int, off_t, int) {
    errno = ESPIPE;
    return -1;
}

// Measures the end as the system does, then fails the seek back to the start.
off_t seek_to_start_fails_eio(int fd, off_t offset, int whence) {
    if (whence == SEEK_SET) {
        errno = EIO;
        return -1;
    }
    return ::lseek(fd, offset, whence);
}

// -1 until ftruncate_recorded runs. The recorder cuts nothing.
int64_t truncated_to = -1;
int ftruncate_recorded(int, off_t length) {
    truncated_to = length;
    return 0;
}

class CfgFileOps : public ::testing::Test {
protected:
    TempDir dir;
    // Eight bytes, which is why the opens below expect a size of 8.
    std::string path = dir.write_file("app.ini", "[s]\nk=v\n");
};

TEST_F(CfgFileOps, OpenMeasuresTheFileAndLeavesThePositionAtTheStart) {
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDWR, 0), 1u);
    EXPECT_EQ(file.size(), 8);
    EXPECT_EQ(file.open_flags(), O_RDWR);
    EXPECT_EQ(file.cfg_tell(), 0);
    EXPECT_EQ(::fcntl(file.descriptor(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

// Each failure keeps errno from the system and the flags just asked for, and leaves no descriptor.
TEST_F(CfgFileOps, OpenThatFailsKeepsTheFlagsAndHoldsNoDescriptor) {
    const std::string file_as_folder = path + "/below.ini";
    const struct {
        const char* what;
        std::string name;
        int flags;
        int expected_errno;
    } cases[] = {
        {"under a missing folder", dir.file("missing/app.ini"), O_RDWR | O_CREAT, ENOENT},
        {"a folder where a file is expected", dir.make_dir("folder"), O_RDWR, EISDIR},
        {"under a file used as a folder", file_as_folder, O_RDONLY, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileOpsProbe file;
        errno = 0;
        EXPECT_EQ(file.cfg_open(c.name.c_str(), c.flags, 0644), 0u);
        EXPECT_EQ(errno, c.expected_errno);
        EXPECT_EQ(file.descriptor(), -1);
        EXPECT_EQ(file.open_flags(), c.flags);
    }
}

// A null name fails with EINVAL before open runs. The new flags are still stored, and the
// descriptor held from the first open is neither closed nor replaced.
TEST_F(CfgFileOps, OpenRefusesANullNameWithoutASystemCall) {
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDONLY, 0), 1u);
    const int held = file.descriptor();
    ScopedOverride no_open(posix_syscalls.open, &open_that_must_not_run);
    closed_descriptors.clear();
    ScopedOverride record_close(posix_syscalls.close, &close_recorded);
    errno = 0;
    EXPECT_EQ(file.cfg_open(nullptr, O_RDWR, 0), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(file.open_flags(), O_RDWR);
    errno = 0;
    EXPECT_EQ(file.cfg_openex(nullptr, O_WRONLY, POSIX_SHARE_NO_LOCK, 0), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(file.open_flags(), O_WRONLY);
    EXPECT_TRUE(closed_descriptors.empty());
    EXPECT_EQ(file.descriptor(), held);
}

// Exactly one close is seen, and the descriptor it closed is really shut.
TEST_F(CfgFileOps, OpenOfAFileThatCannotBeMeasuredFailsAndClosesIt) {
    ScopedOverride no_seek(posix_syscalls.lseek, &seek_fails_espipe);
    closed_descriptors.clear();
    ScopedOverride record_close(posix_syscalls.close, &close_recorded);
    FileOpsProbe file;
    errno = 0;
    EXPECT_EQ(file.cfg_open(path.c_str(), O_RDONLY, 0), 0u);
    EXPECT_EQ(errno, ESPIPE);
    EXPECT_EQ(file.descriptor(), -1);
    ASSERT_EQ(closed_descriptors.size(), 1u);
    EXPECT_FALSE(descriptor_is_open(closed_descriptors[0]));
}

// Capture-less lambdas convert to the function pointer type of the open field.
TEST_F(CfgFileOps, FailedSeekBackToTheStartFailsTheOpenAndClosesTheFile) {
    ScopedOverride no_seek_back(posix_syscalls.lseek, &seek_to_start_fails_eio);
    const struct {
        const char* what;
        unsigned (*open)(FileOpsProbe&, const char*);
    } cases[] = {
        {"cfg_open", [](FileOpsProbe& file, const char* name) { return file.cfg_open(name, O_RDONLY, 0); }},
        {"cfg_openex",
         [](FileOpsProbe& file, const char* name) { return file.cfg_openex(name, O_RDONLY, POSIX_SHARE_NO_LOCK, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closed_descriptors.clear();
        ScopedOverride record_close(posix_syscalls.close, &close_recorded);
        FileOpsProbe file;
        errno = 0;
        EXPECT_EQ(c.open(file, path.c_str()), 0u);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(file.descriptor(), -1);
        ASSERT_EQ(closed_descriptors.size(), 1u);
        EXPECT_FALSE(descriptor_is_open(closed_descriptors[0]));
    }
}

TEST_F(CfgFileOps, OpenOfALargeFileKeepsItsWholeSize) {
    ScopedOverride far_end(posix_syscalls.lseek, &end_five_gib_away);
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDWR, 0), 1u);
    EXPECT_EQ(file.size(), FIVE_GIB);
}

// A second open closes the first descriptor, and a failed third open closes the second one too, so
// the layer ends holding nothing.
TEST_F(CfgFileOps, OpeningAgainReleasesTheDescriptorHeldBefore) {
    closed_descriptors.clear();
    ScopedOverride record_close(posix_syscalls.close, &close_recorded);
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDONLY, 0), 1u);
    const int first = file.descriptor();
    const std::string other = dir.write_file("other.ini", "[o]\n");
    ASSERT_EQ(file.cfg_open(other.c_str(), O_RDONLY, 0), 1u);
    EXPECT_EQ(closed_descriptors, std::vector<int>{first});
    EXPECT_EQ(file.size(), 4);
    const int second = file.descriptor();
    EXPECT_EQ(file.cfg_open(dir.file("missing/x.ini").c_str(), O_RDONLY, 0), 0u);
    EXPECT_EQ(closed_descriptors, (std::vector<int>{first, second}));
}

// writer runs the lambda, which opens the file with the write-share lock, and the cases run while
// it holds the file. After release() a writer gets in and sees the 8 bytes.
TEST_F(CfgFileOps, OpenExTakesTheShareModeLock) {
    ForkedHolder writer([&] { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0) >= 0 ? 0 : 1; });
    ASSERT_TRUE(writer.ready());
    const struct {
        const char* what;
        int flags;
        int share;
        // Refusals are expected with EAGAIN and no descriptor, but with the flags still stored.
        bool opens;
    } cases[] = {
        {"second writer", O_RDWR, SHARE_WRITE_LOCK, false},
        {"reader testing for a lock", O_RDONLY, POSIX_SHARE_TEST_ONLY, false},
        {"reader taking no lock", O_RDONLY, POSIX_SHARE_NO_LOCK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileOpsProbe file;
        errno = 0;
        EXPECT_EQ(file.cfg_openex(path.c_str(), c.flags, c.share, 0), c.opens ? 1u : 0u);
        EXPECT_EQ(file.open_flags(), c.flags);
        if (c.opens) {
            EXPECT_EQ(file.size(), 8);
        } else {
            EXPECT_EQ(errno, EAGAIN);
            EXPECT_EQ(file.descriptor(), -1);
        }
    }
    writer.release();
    FileOpsProbe file;
    EXPECT_EQ(file.cfg_openex(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0), 1u);
    EXPECT_EQ(file.size(), 8);
}

// The inner block ends writer's life before the second open. The refused open must leave the bytes
// as they were, so the truncation happens only after the lock is taken.
TEST_F(CfgFileOps, OpenExWithTruncateEmptiesTheFileOnlyOnceItHoldsTheLock) {
    {
        ForkedHolder writer([&] { return _posix_sopen(path.c_str(), O_RDWR, SHARE_WRITE_LOCK, 0) >= 0 ? 0 : 1; });
        ASSERT_TRUE(writer.ready());
        FileOpsProbe refused;
        EXPECT_EQ(refused.cfg_openex(path.c_str(), O_RDWR | O_TRUNC, SHARE_WRITE_LOCK, 0), 0u);
        EXPECT_EQ(read_file(path), "[s]\nk=v\n");
    }
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_openex(path.c_str(), O_RDWR | O_TRUNC, SHARE_WRITE_LOCK, 0), 1u);
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(read_file(path), "");
}

// Seeking to FIVE_GIB past an 8-byte end succeeds and is reported whole. Writing at 4 turns "k=v"
// into "K=V", and truncating to 7 drops the final newline.
TEST_F(CfgFileOps, PassThroughsMoveBytesAndPositionsWithSixtyFourBitOffsets) {
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDWR, 0), 1u);
    char head[4] = {};
    EXPECT_EQ(file.cfg_read(head, 3), 3);
    EXPECT_EQ(std::string(head, 3), "[s]");
    EXPECT_EQ(file.cfg_tell(), 3);
    EXPECT_EQ(file.cfg_lseek(FIVE_GIB, SEEK_SET), FIVE_GIB);
    EXPECT_EQ(file.cfg_tell(), FIVE_GIB);
    EXPECT_EQ(file.cfg_lseek(4, SEEK_SET), 4);
    EXPECT_EQ(file.cfg_write("K=V", 3), 3);
    EXPECT_EQ(file.cfg_ftruncate(7), 0);
    EXPECT_EQ(file.cfg_lockf(F_TLOCK, 0), 0);
    EXPECT_EQ(read_file(path), "[s]\nK=V");
}

// All six calls run in the array's initializer before the loop, so the errno checked afterwards is
// the one left by the last call, lockf.
TEST_F(CfgFileOps, PassThroughsOnAClosedLayerFailWithBadDescriptor) {
    FileOpsProbe file;
    char byte = 0;
    const struct {
        const char* what;
        int64_t result;
    } cases[] = {
        {"read", file.cfg_read(&byte, 1)}, {"write", file.cfg_write("x", 1)},   {"seek", file.cfg_lseek(0, SEEK_SET)},
        {"tell", file.cfg_tell()},         {"truncate", file.cfg_ftruncate(0)}, {"lock", file.cfg_lockf(F_TLOCK, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, -1) << c.what;
    }
    EXPECT_EQ(errno, EBADF);
}

// The record is filled with 0xAB first, so any byte the failed fstat did not zero would show.
TEST_F(CfgFileOps, FstatFillsTheRecordOrLeavesItZero) {
    FileOpsProbe file;
    a_posix_statbuf status;
    std::memset(&status, 0xAB, sizeof status);
    EXPECT_EQ(file.cfg_fstat(&status), -1);
    const a_posix_statbuf zero = {};
    EXPECT_EQ(std::memcmp(&status, &zero, sizeof status), 0);

    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDONLY, 0), 1u);
    EXPECT_EQ(file.cfg_fstat(&status), 0);
    EXPECT_EQ(status.size, 8);
}

// The second close answers 0 without calling close. The size field survives the close.
TEST_F(CfgFileOps, CloseTwiceClosesOnceAndAnswersZeroBothTimes) {
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDONLY, 0), 1u);
    const int fd = file.descriptor();
    closed_descriptors.clear();
    ScopedOverride record_close(posix_syscalls.close, &close_recorded);
    EXPECT_EQ(file.cfg_close(), 0);
    EXPECT_EQ(file.cfg_close(), 0);
    EXPECT_EQ(closed_descriptors, std::vector<int>{fd});
    EXPECT_EQ(file.descriptor(), -1);
    EXPECT_EQ(file.size(), 8);
}

TEST_F(CfgFileOps, DestroyingTheLayerClosesItsDescriptor) {
    auto* file = new FileOpsProbe;
    ASSERT_EQ(file->cfg_open(path.c_str(), O_RDONLY, 0), 1u);
    const int fd = file->descriptor();
    closed_descriptors.clear();
    ScopedOverride record_close(posix_syscalls.close, &close_recorded);
    delete file;
    EXPECT_EQ(closed_descriptors, std::vector<int>{fd});
}

// The position is 6 but the length is 4, and the cut lands at 4, so the argument decides and not
// the position. The read-only file stays whole.
TEST_F(CfgFileOps, TruncateCutsOnlyAFileOpenForWriting) {
    const struct {
        const char* what;
        int flags;
        const char* left;
    } cases[] = {
        {"read-only", O_RDONLY, "[s]\nk=v\n"},
        {"read-write", O_RDWR, "[s]\n"},
        {"write-only", O_WRONLY, "[s]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // app.ini is rewritten each time because an earlier case may have cut it.
        dir.write_file("app.ini", "[s]\nk=v\n");
        FileOpsProbe file;
        ASSERT_EQ(file.cfg_open(path.c_str(), c.flags, 0), 1u);
        file.cfg_lseek(6, SEEK_SET);
        file.file_truncate(4);
        EXPECT_EQ(read_file(path), c.left);
    }
}

// The recorder replaces ftruncate, so the 5 GiB length is seen but never applied.
TEST_F(CfgFileOps, TruncatePassesALargeLengthUncut) {
    FileOpsProbe file;
    ASSERT_EQ(file.cfg_open(path.c_str(), O_RDWR, 0), 1u);
    ScopedOverride record_truncate(posix_syscalls.ftruncate, &ftruncate_recorded);
    file.file_truncate(FIVE_GIB);
    EXPECT_EQ(truncated_to, FIVE_GIB);
}

// Both hooks return 1 and leave the text unchanged.
TEST(CfgFileOpsHooks, TheLayersOwnHooksChangeNothingAndAgree) {
    c_cfg_fileops file(7);
    char text[] = "[s]\nk=v\n";
    EXPECT_EQ(file.massage_inbound_data(text, 8), 1u);
    EXPECT_EQ(file.massage_outbound_data(text, 8), 1u);
    EXPECT_STREQ(text, "[s]\nk=v\n");
}

}  // namespace
