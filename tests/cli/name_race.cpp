#include "name_race.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace name_race {
namespace {

// The armed exchange; examined is "" when none is armed.
std::string examined;
std::string other;
dev_t examined_device = 0;
ino_t examined_inode = 0;
bool exchanged = false;
bool special_file_opened = false;

void exchange_if_armed(const struct stat& status) {
    // The match is on device and inode, not name, so an examination by path or by descriptor both
    // trigger it; clearing examined afterwards keeps it to one exchange.
    if (examined.empty() || status.st_dev != examined_device || status.st_ino != examined_inode) return;
    exchanged = renameat2(AT_FDCWD, examined.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
    examined.clear();
}

int fstatat_then_exchange(int dir_fd, const char* path, struct stat* status, int flags) {
    int result = fstatat(dir_fd, path, status, flags);
    if (result == 0) exchange_if_armed(*status);
    return result;
}

int fstat_then_exchange(int fd, struct stat* status) {
    int result = fstat(fd, status);
    if (result == 0) exchange_if_armed(*status);
    return result;
}

// The random source (/dev/urandom), the one device pagegen reads: for the
// names of the files it writes beside its pages.
const dev_t RANDOM_SOURCE = makedev(1, 9);

void note_opened(int fd, int flags) {
    struct stat status {};
    // Failed opens and O_PATH descriptors allow no I/O, so they are not counted.
    if (fd < 0 || (flags & O_PATH) != 0 || fstat(fd, &status) != 0) return;
    bool device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
    // Any FIFO counts, and any character or block device counts unless it is the random source.
    if (S_ISFIFO(status.st_mode) || (device && status.st_rdev != RANDOM_SOURCE)) special_file_opened = true;
}

int open_noting(const char* path, int flags, mode_t mode) {
    int fd = open(path, flags, mode);
    note_opened(fd, flags);
    return fd;
}

int openat_noting(int dir_fd, const char* path, int flags, mode_t mode) {
    int fd = openat(dir_fd, path, flags, mode);
    note_opened(fd, flags);
    return fd;
}

}  // namespace
}  // namespace name_race

void exchange_when_examined(const std::string& examined, const std::string& other) {
    struct stat status {};
    ASSERT_EQ(lstat(examined.c_str(), &status), 0) << examined;
    name_race::examined = examined;
    name_race::other = other;
    name_race::examined_device = status.st_dev;
    name_race::examined_inode = status.st_ino;
    name_race::exchanged = false;
}

bool exchanged_after_examination() { return name_race::exchanged; }

bool opened_a_special_file() { return name_race::special_file_opened; }

NameRace::NameRace()
    : fstatat_(posix_syscalls.fstatat, &name_race::fstatat_then_exchange),
      fstat_(posix_syscalls.fstat, &name_race::fstat_then_exchange),
      open_(posix_syscalls.open, &name_race::open_noting),
      openat_(posix_syscalls.openat, &name_race::openat_noting) {
    // The flag is reset so opened_a_special_file reports only on opens made during this NameRace's
    // life.
    name_race::special_file_opened = false;
}
