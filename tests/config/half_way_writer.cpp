/*
 * Implements the half-way writer: the INI file is recognised by its inode, and a flag stops the
 * halving after its first use.
 */
#include "half_way_writer.h"

#include <sys/stat.h>
#include <unistd.h>

Talk* talk = nullptr;
ino_t ini_inode = 0;

namespace {

bool writer_stopped = false;

}  // namespace

bool is_ini_file(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_ino == ini_inode;
}

ssize_t write_stopping_half_way(int fd, const void* bytes, size_t count) {
    // A write of fewer than 2 bytes passes through, since half of 1 byte is 0 bytes.
    if (writer_stopped || count < 2 || !is_ini_file(fd)) return ::write(fd, bytes, count);
    writer_stopped = true;
    const ssize_t written = ::write(fd, bytes, count / 2);
    talk->tell('W');
    talk->hear();
    return written;
}
