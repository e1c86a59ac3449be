// installed.ini's INI object as pagegen opens it: regular files with one name
// only, read under the read lock, rewritten under the write lock that covers
// the file from its first byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/posix/posixsyscalls.h"
#include "inst_inifile.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

const std::string OBJECT_TEST_INI_TEXT = "[A]\nk=v\n\n";

// In a child process: 0 when a lock of type on the first byte of path is
// refused at once (another process holds one that excludes it), 1 when it is
// granted, 2 when path cannot be opened.
int first_byte_lock_refused(const std::string& path, short type) {
    return run_forked([&] {
        int fd = open(path.c_str(), O_RDWR);
        if (fd == -1) return 2;
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        return fcntl(fd, F_SETLK, &lock) == -1 ? 0 : 1;
    });
}

// The file refused (device and inode), and how often an open for I/O
// (anything but O_PATH) reached it.
dev_t refused_device = 0;
ino_t refused_inode = 0;
int refused_file_opened = 0;
int openat_noting_the_refused_file(int dir_fd, const char* path, int flags, mode_t mode) {
    const int fd = openat(dir_fd, path, flags, mode);
    struct stat status;
    if (fd != -1 && (flags & O_PATH) == 0 && fstat(fd, &status) == 0 && status.st_dev == refused_device &&
        status.st_ino == refused_inode)
        ++refused_file_opened;
    return fd;
}

// Expects the object on path to refuse both opens with error, having opened
// nothing of what stands there for reading or writing: it is checked first.
void expect_both_opens_refused(const std::string& path, int error) {
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
    refused_device = status.st_dev;
    refused_inode = status.st_ino;
    refused_file_opened = 0;
    ScopedOverride noting(posix_syscalls.openat, &openat_noting_the_refused_file);
    c_inst_inifile reader(path.c_str());
    errno = 0;
    EXPECT_EQ(reader.open(), 0) << path;
    EXPECT_EQ(errno, error) << path;
    c_inst_inifile writer(path.c_str());
    errno = 0;
    EXPECT_EQ(writer.open_for_rewrite(), 0) << path;
    EXPECT_EQ(errno, error) << path;
    EXPECT_EQ(refused_file_opened, 0) << path;
}

TEST(PagegenInstalledIniObject, RefusesADeviceForReadingAndForARewrite) {
    expect_both_opens_refused("/dev/null", EINVAL);
}

TEST(PagegenInstalledIniObject, RefusesAFileWithASecondNameAndLeavesIt) {
    TempDir dir;
    std::string other = dir.write_file("elsewhere.ini", OBJECT_TEST_INI_TEXT);
    std::string path = dir.file("installed.ini");
    ASSERT_EQ(link(other.c_str(), path.c_str()), 0);
    expect_both_opens_refused(path, EMLINK);
    EXPECT_EQ(read_file(other), OBJECT_TEST_INI_TEXT);
}

TEST(PagegenInstalledIniObject, RewriteLockCoversTheFileFromItsFirstByteWhateverTheReadPosition) {
    TempDir dir;
    std::string path = dir.write_file("installed.ini", OBJECT_TEST_INI_TEXT);
    c_inst_inifile ini(path.c_str());
    ASSERT_EQ(ini.open_for_rewrite(), 1);
    EXPECT_EQ(first_byte_lock_refused(path, F_RDLCK), 0);
    ini.close();
    EXPECT_EQ(first_byte_lock_refused(path, F_WRLCK), 1);
}

TEST(PagegenInstalledIniObject, ReadingHoldsTheReadLockThatOnlyWritersWaitFor) {
    TempDir dir;
    std::string path = dir.write_file("installed.ini", OBJECT_TEST_INI_TEXT);
    c_inst_inifile ini(path.c_str());
    ASSERT_EQ(ini.open(), 1);
    EXPECT_EQ(first_byte_lock_refused(path, F_WRLCK), 0);
    EXPECT_EQ(first_byte_lock_refused(path, F_RDLCK), 1);
    c_cfg_section* section = ini.read_section("A");
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->get_value("k"), "v");
    ini.delete_section_object(section);
    ini.close();
}

TEST(PagegenInstalledIniObject, OnTheRootsFolderItIsReachedFromThatFolderAndGoesByThePathGiven) {
    TempDir dir;
    dir.write_file("inst/installed.ini", OBJECT_TEST_INI_TEXT);
    const std::string path = dir.file("inst/installed.ini");
    int root_fd = open(dir.file("inst").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_NE(root_fd, -1);
    c_inst_inifile ini(root_fd, "installed.ini", path.c_str());
    close(root_fd);
    // The root's path leads to another folder now; the object keeps the root it was given.
    ASSERT_EQ(rename(dir.file("inst").c_str(), dir.file("moved").c_str()), 0);
    dir.write_file("inst/installed.ini", "[Decoy]\nk=v\n\n");
    EXPECT_EQ(std::string(ini.full_filename()), path);
    ASSERT_EQ(ini.open_for_rewrite(), 1);
    ini.clear_sections();
    c_cfg_section* section = make_section("B");
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(section->set_value("k", "w"));
    EXPECT_EQ(ini.cache_section(section), 1);
    ini.delete_section_object(section);
    EXPECT_EQ(ini.write_cache(), 1);
    ini.close();
    EXPECT_EQ(read_file(dir.file("moved/installed.ini")), "[B]\nk=w\n\n");
    EXPECT_EQ(read_file(dir.file("inst/installed.ini")), "[Decoy]\nk=v\n\n");
}

}  // namespace
