// The INI file's rollback journal: the old bytes, then a 24-byte trailer
// (signature, their length and their FNV-1a checksum, both little-endian).
#include "config/ini_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "config/cfgfileops.h"
#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posixfs.h"
#include "core/posixio.h"
#include "core/utmem.h"
#include "platform/endian.h"

namespace {

constexpr char JOURNAL_SUFFIX[] = "-journal";
constexpr unsigned char JOURNAL_SIGNATURE[8] = {'K', 'V', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr unsigned TRAILER_SIZE = 24;
// The journal is created as the INI files are.
constexpr int JOURNAL_MODE = 0660;

// The 64-bit FNV-1a checksum of a byte run, taken piece by piece.
class Fnv1a64 {
public:
    void add(const char* bytes, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            value_ ^= static_cast<unsigned char>(bytes[i]);
            value_ *= 0x100000001b3ULL;
        }
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

// A ut_alloc block of one copy piece, freed with the scope.
class CopyPiece {
public:
    CopyPiece() : bytes_(static_cast<char*>(ut_alloc(INI_JOURNAL_PIECE_SIZE))) {}
    ~CopyPiece() { ut_free(bytes_); }
    CopyPiece(const CopyPiece&) = delete;
    CopyPiece& operator=(const CopyPiece&) = delete;
    char* bytes() const { return bytes_; }

private:
    char* bytes_;
};

// Reads the first length bytes of fd from its start, in pieces, and calls
// each(piece, count) on every piece. False with errno when a seek, a read, an
// allocation or each fails.
template <typename Each>
bool for_each_piece(int fd, int64_t length, Each each) {
    CopyPiece piece;
    if (piece.bytes() == nullptr) {
        errno = ENOMEM;
        return false;
    }
    if (_posix_lseek(fd, 0, SEEK_SET) != 0) return false;
    for (int64_t offset = 0; offset < length;) {
        const unsigned count = static_cast<unsigned>(std::min<int64_t>(length - offset, INI_JOURNAL_PIECE_SIZE));
        if (!_posix_read_all(fd, piece.bytes(), count) || !each(piece.bytes(), count)) return false;
        offset += count;
    }
    return true;
}

// Copies the first length bytes of from_fd over the start of to_fd; both
// positions are moved. False with errno.
bool copy_start(int from_fd, int to_fd, int64_t length) {
    return _posix_lseek(to_fd, 0, SEEK_SET) == 0 &&
           for_each_piece(from_fd, length,
                          [&](const char* bytes, unsigned count) { return _posix_write_all(to_fd, bytes, count); });
}

// Writes the first length bytes of file_fd and the trailer into journal_fd.
bool write_journal(int file_fd, int journal_fd, int64_t length) {
    Fnv1a64 checksum;
    const bool copied = for_each_piece(file_fd, length, [&](const char* bytes, unsigned count) {
        checksum.add(bytes, count);
        return _posix_write_all(journal_fd, bytes, count);
    });
    if (!copied) return false;
    unsigned char trailer[TRAILER_SIZE];
    std::memcpy(trailer, JOURNAL_SIGNATURE, sizeof JOURNAL_SIGNATURE);
    store_le64(trailer + 8, static_cast<uint64_t>(length));
    store_le64(trailer + 16, checksum.value());
    return _posix_write_all(journal_fd, trailer, TRAILER_SIZE);
}

// Reads the journal open on fd: *complete tells whether its trailer matches
// the bytes before it, whose count goes to *length. False with errno when it
// cannot be read.
bool inspect_journal(int fd, bool* complete, int64_t* length) {
    *complete = false;
    a_posix_statbuf status;
    if (_posix_fstat(fd, &status) != 0) return false;
    if (status.size < static_cast<int64_t>(TRAILER_SIZE)) return true;
    unsigned char trailer[TRAILER_SIZE];
    *length = status.size - TRAILER_SIZE;
    if (_posix_lseek(fd, *length, SEEK_SET) != *length || !_posix_read_all(fd, trailer, TRAILER_SIZE)) return false;
    if (std::memcmp(trailer, JOURNAL_SIGNATURE, sizeof JOURNAL_SIGNATURE) != 0 ||
        load_le64(trailer + 8) != static_cast<uint64_t>(*length))
        return true;
    Fnv1a64 checksum;
    const bool read = for_each_piece(fd, *length, [&](const char* bytes, unsigned count) {
        checksum.add(bytes, count);
        return true;
    });
    if (!read) return false;
    *complete = checksum.value() == load_le64(trailer + 16);
    return true;
}

// True for the errors with which a folder refuses a new file in it.
bool folder_refuses_new_file(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

}  // namespace

c_cfg_rollback_journal::c_cfg_rollback_journal(const char* file_name) : name_(nullptr), folder_(nullptr) {
    if (file_name == nullptr) return;
    // One block holds the journal's name and, after its NUL, its folder's.
    const char* slash = std::strrchr(file_name, '/');
    const char* folder = slash == nullptr ? "." : file_name;
    const size_t folder_length = slash == nullptr ? 1 : slash == file_name ? 1 : slash - file_name;
    const size_t length = std::strlen(file_name);
    if (length + folder_length > UINT32_MAX - sizeof JOURNAL_SUFFIX - 1) return;
    name_ = static_cast<char*>(ut_alloc(static_cast<unsigned>(length + sizeof JOURNAL_SUFFIX + folder_length + 1)));
    if (name_ == nullptr) return;
    std::memcpy(name_, file_name, length);
    std::memcpy(name_ + length, JOURNAL_SUFFIX, sizeof JOURNAL_SUFFIX);
    folder_ = name_ + length + sizeof JOURNAL_SUFFIX;
    std::memcpy(folder_, folder, folder_length);
    folder_[folder_length] = '\0';
}

c_cfg_rollback_journal::~c_cfg_rollback_journal() { ut_free(name_); }

e_cfg_journal_save c_cfg_rollback_journal::save(int file_fd, int64_t length) {
    if (name_ == nullptr) {
        errno = ENOMEM;
        return e_cfg_journal_save::FAILED;
    }
    const int fd = _posix_open(name_, O_WRONLY | O_CREAT | O_TRUNC, JOURNAL_MODE);
    if (fd == -1)
        return folder_refuses_new_file(errno) ? e_cfg_journal_save::NO_ROOM_BESIDE : e_cfg_journal_save::FAILED;
    const bool written = write_journal(file_fd, fd, length) && _posix_fsync(fd) == 0;
    const bool closed = written ? _posix_close(fd) == 0 : keeping_errno([&] { return _posix_close(fd); }) == 0;
    if (written && closed) {
        // As SQLite does, a folder that cannot be synced does not fail the
        // rewrite: some file systems refuse fsync on a folder.
        _posix_sync_folder(folder_);
        return e_cfg_journal_save::SAVED;
    }
    keeping_errno([&] { _posix_unlink(name_); });
    return e_cfg_journal_save::FAILED;
}

bool c_cfg_rollback_journal::roll_back(int file_fd) {
    if (name_ == nullptr) {
        errno = ENOMEM;
        return false;
    }
    const int fd = _posix_open(name_, O_RDONLY, 0);
    if (fd == -1) return errno == ENOENT;
    bool complete = false;
    int64_t length = 0;
    bool applied = inspect_journal(fd, &complete, &length);
    if (applied && complete) {
        applied =
            copy_start(fd, file_fd, length) && _posix_ftruncate(file_fd, length) == 0 && _posix_fsync(file_fd) == 0;
    }
    keeping_errno([&] { _posix_close(fd); });
    return applied && discard();
}

bool c_cfg_rollback_journal::discard() {
    if (name_ == nullptr) {
        errno = ENOMEM;
        return false;
    }
    return _posix_unlink(name_) == 0 || errno == ENOENT;
}

char* c_cfg_rollback_journal::old_bytes(int64_t* length) {
    *length = 0;
    if (name_ == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    const int fd = _posix_open(name_, O_RDONLY, 0);
    if (fd == -1) return nullptr;
    bool complete = false;
    int64_t count = 0;
    char* bytes = nullptr;
    if (inspect_journal(fd, &complete, &count)) {
        if (!complete) {
            errno = ENOENT;
        } else if (count > CFG_LARGEST_TEXT) {
            errno = EOVERFLOW;
        } else {
            bytes = static_cast<char*>(ut_alloc(static_cast<unsigned>(count + 1)));
            int64_t filled = 0;
            const auto keep = [&](const char* piece, unsigned n) {
                std::memcpy(bytes + filled, piece, n);
                filled += n;
                return true;
            };
            if (bytes == nullptr) {
                errno = ENOMEM;
            } else if (!for_each_piece(fd, count, keep)) {
                ut_free(bytes);
                bytes = nullptr;
            }
        }
    }
    keeping_errno([&] { _posix_close(fd); });
    if (bytes != nullptr) *length = count;
    return bytes;
}
