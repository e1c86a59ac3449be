// NoAccess, the permission guard the tests share: it takes and gives back a
// path's own mode and never acts through a symbolic link.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

// The permission bits of path itself; 07777 + 1 when it cannot be read.
mode_t own_mode(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 010000;
}

TEST(NoAccessGuard, TakesEveryPermissionAndGivesBackEachPathsOwnMode) {
    TempDir dir;
    const std::string file = dir.write_file("file", "x");
    const std::string folder = dir.make_dir("folder");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0751), 0);
    {
        NoAccess none({file, folder});
        EXPECT_EQ(own_mode(file), 0u);
        EXPECT_EQ(own_mode(folder), 0u);
    }
    EXPECT_EQ(own_mode(file), 0640u);
    EXPECT_EQ(own_mode(folder), 0751u);
}

// EXPECT_NONFATAL_FAILURE sees no local variables.
std::string link_path;

TEST(NoAccessGuard, ASymbolicLinkFailsTheTestAndItsTargetKeepsItsMode) {
    TempDir dir;
    const std::string target = dir.write_file("target", "x");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    link_path = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link_path.c_str()), 0);
    EXPECT_NONFATAL_FAILURE({ NoAccess none({link_path}); }, "cannot take the permissions of");
    EXPECT_EQ(own_mode(target), 0640u);
}

}  // namespace
