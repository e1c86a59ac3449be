// Moving bytes within an open INI file, in pieces of INI_MOVE_PIECE_SIZE bytes.
#include <cstdint>
#include <unistd.h>

#include "config/file/cfgfileops.h"
#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"

namespace {

constexpr int64_t PIECE_SIZE = INI_MOVE_PIECE_SIZE;

// Copies one piece of length bytes from offset from to offset to.
bool copy_piece(int fd, int64_t to, int64_t from, int64_t length) {
    char piece[PIECE_SIZE];
    const unsigned count = static_cast<unsigned>(length);
    return _posix_lseek(fd, from, SEEK_SET) == from && _posix_read(fd, piece, count) == static_cast<int>(count) &&
           _posix_lseek(fd, to, SEEK_SET) == to && _posix_write(fd, piece, count) == static_cast<int>(count);
}

}  // namespace

bool c_cfg_fileops::move_bytes(int64_t to, int64_t from, int64_t count) {
    if (to < 0 || from < 0 || count < 0 || to > INT64_MAX - count) return false;
    a_posix_statbuf status;
    if (cfg_fstat(&status) != 0 || from > status.size - count) return false;
    if (to > from) {
        // Toward the end: the last piece first, so no byte is overwritten before it is read.
        for (int64_t left = count; left > 0;) {
            const int64_t length = left < PIECE_SIZE ? left : PIECE_SIZE;
            left -= length;
            if (!copy_piece(fd_, to + left, from + left, length)) return false;
        }
    } else if (to < from) {
        for (int64_t done = 0; done < count;) {
            const int64_t length = count - done < PIECE_SIZE ? count - done : PIECE_SIZE;
            if (!copy_piece(fd_, to + done, from + done, length)) return false;
            done += length;
        }
    }
    return true;
}

void c_cfg_fileops::file_memcpy(int64_t to, int64_t from, int count) { move_bytes(to, from, count); }

void c_cfg_fileops::file_strcpy(int64_t to, int64_t from) {
    if (to == from || from < 0 || from > size_ || to < 0 || to > size_) return;
    if (move_bytes(to, from, size_ - from)) size_ += to - from;
}
