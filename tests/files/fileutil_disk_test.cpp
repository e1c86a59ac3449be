// Free space of a file system, the physical drive, and the access-rights hooks.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/statvfs.h>

#include "core/posix/posixsyscalls.h"
#include "files/fileutil_disk.h"
#include "platform/host_identity.h"
#include "support/temp_dir.h"

namespace {

// Read by the fake statvfs on each call; 0 makes it report no fragment size.
unsigned long fragment_size = 0;

// A file system of 1000 units, 300 of them free and 200 of those available to
// unprivileged users; blocks of 4096 bytes and fragments of fragment_size.
int statvfs_of_a_small_disk(const char*, struct statvfs* st) {
    *st = {};
    st->f_bsize = 4096;
    st->f_frsize = fragment_size;
    st->f_blocks = 1000;
    st->f_bfree = 300;
    st->f_bavail = 200;
    return 0;
}

// The user id handed to the code under test by chosen_user_id; 0 is root.
uint32_t user_id = 0;
uint32_t chosen_user_id() { return user_id; }

class DiskFreeSpaceOfASmallDisk : public ::testing::Test {
protected:
    // Installs chosen_user_id as the user-id provider with the other provider null, and clears
    // both again on teardown.
    DiskFreeSpaceOfASmallDisk() { set_identity_providers_for_testing(nullptr, &chosen_user_id); }
    ~DiskFreeSpaceOfASmallDisk() override { set_identity_providers_for_testing(nullptr, nullptr); }

    // Every statvfs call made through posix_syscalls during these tests returns the small disk.
    ScopedOverride<decltype(posix_syscalls.statvfs)> small_disk_{posix_syscalls.statvfs, &statvfs_of_a_small_disk};
};

TEST_F(DiskFreeSpaceOfASmallDisk, CountsInFragmentsOrBlocksAndGivesRootEveryFreeBlock) {
    struct Case {
        unsigned long fragment;
        uint32_t user;
        unsigned long long expected_free;
        unsigned long long expected_total;
    };
    // Sizes use f_frsize when it is nonzero, otherwise f_bsize. User 1000 gets f_bavail, giving
    // 200*512 free, and root gets f_bfree, giving 300*512; with fragment 0 the 4096-byte blocks
    // give 200*4096 free and 1000*4096 in total.
    const Case cases[] = {
        {512, 1000, 200 * 512, 1000 * 512},
        {512, 0, 300 * 512, 1000 * 512},
        {0, 1000, 200 * 4096, 1000 * 4096},
    };
    for (const Case& c : cases) {
        fragment_size = c.fragment;
        user_id = c.user;
        unsigned long long free_bytes = 0;
        unsigned long long total_bytes = 0;
        ASSERT_EQ(DiskFreeSpace("/", &free_bytes, &total_bytes, 0), 1u);
        EXPECT_EQ(free_bytes, c.expected_free) << c.fragment << " " << c.user;
        EXPECT_EQ(total_bytes, c.expected_total) << c.fragment << " " << c.user;
    }
}

// On failure the outputs keep their earlier value of 7, and a path that does not exist reports
// ENOENT.
TEST(DiskFreeSpace, ANullOrMissingPathGives0) {
    TempDir dir;
    unsigned long long free_bytes = 7;
    unsigned long long total_bytes = 7;
    EXPECT_EQ(DiskFreeSpace(nullptr, &free_bytes, &total_bytes, 0), 0u);
    errno = 0;
    EXPECT_EQ(DiskFreeSpace(dir.file("missing").c_str(), &free_bytes, &total_bytes, 0), 0u);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(free_bytes, 7u);
    EXPECT_EQ(total_bytes, 7u);
}

TEST(DiskFreeSpace, AnExistingFolderHasNoMoreFreeThanTotal) {
    TempDir dir;
    unsigned long long free_bytes = 0;
    unsigned long long total_bytes = 0;
    ASSERT_EQ(DiskFreeSpace(dir.path().c_str(), &free_bytes, &total_bytes, 0), 1u);
    EXPECT_GT(total_bytes, 0u);
    EXPECT_LE(free_bytes, total_bytes);
}

// -1 is returned for a path that does not exist.
TEST(GetPhysicalDrive, AMissingPathHasNoDrive) {
    TempDir dir;
    EXPECT_EQ(GetPhysicalDrive(dir.file("missing").c_str()), -1);
}

// Both hooks return 1 even for a path that does not exist.
TEST(AccessRightsHooks, HaveNothingToDo) {
    EXPECT_EQ(MakeDirectoryAccessible("/nowhere"), 1u);
    EXPECT_EQ(SetFileSecurityInfo("/nowhere"), 1u);
}

}  // namespace
