#include "page_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/cryptorand.h"
#include "core/hexbin.h"
#include "core/keep_errno.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"

namespace {

// Random bytes in the name of the file beside a page, and how many names are
// tried before giving up (each try fails only when the name is taken).
constexpr unsigned BESIDE_NAME_RANDOM_BYTES = 8;
constexpr unsigned BESIDE_NAME_ATTEMPTS = 8;

// The mode the file beside a page is created with: its owner's alone until
// commit gives it the page's mode, so that no one the page's mode shuts out
// can open it meanwhile, whatever the umask.
constexpr mode_t BESIDE_FILE_MODE = 0600;

// The mode a new page keeps under PAGE_MODE_KEPT, before the umask.
constexpr mode_t NEW_PAGE_MODE = 0666;

// The process's file-creation mask. Reading it means setting it: meanwhile
// it is the mask that opens nothing to anyone, so a file another thread
// creates then is private rather than open.
mode_t current_umask() {
    const mode_t mask = _posix_umask(0777);
    _posix_umask(mask);
    return mask;
}

// Creates, in the open folder folder_fd, a file named prefix + random hex
// digits, exclusively and never through a link, and puts its stream in
// *stream and its name in beside. Returns 0, or the failure's errno (EIO when
// the random source runs dry, EEXIST when every name tried was taken). The
// random stream is gone before the caller sets errno, so its closing cannot
// overwrite it.
int create_beside(int folder_fd, FILE** stream, char* beside, unsigned size, const char* prefix) {
    CryptoRandIStream random;
    for (unsigned attempt = 0; attempt < BESIDE_NAME_ATTEMPTS; ++attempt) {
        unsigned char bytes[BESIDE_NAME_RANDOM_BYTES];
        if (random.do_get(bytes, sizeof bytes) != sizeof bytes) return EIO;
        char digits[2 * BESIDE_NAME_RANDOM_BYTES + 1];
        binarytohex(bytes, digits, sizeof bytes);
        digits[sizeof digits - 1] = '\0';
        ut_strcpy(beside, size, prefix);
        ut_strcat(beside, size, digits);
        int fd = _posix_openat(folder_fd, beside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, BESIDE_FILE_MODE);
        if (fd == -1) {
            if (errno != EEXIST) return errno;
            continue;
        }
        *stream = _posix_fdopen(fd, "w");
        if (*stream != nullptr) return 0;
        int error = errno;
        _posix_close(fd);
        _posix_unlinkat(folder_fd, beside, 0);
        return error;
    }
    return EEXIST;
}

}  // namespace

bool is_name_beside_page(const char* file_name, const char* page_name) {
    size_t page_length = std::strlen(page_name);
    if (file_name[0] != '.' || std::strncmp(file_name + 1, page_name, page_length) != 0) return false;
    const char* digits = file_name + 1 + page_length;
    if (*digits++ != '.') return false;
    for (unsigned i = 0; i < 2 * BESIDE_NAME_RANDOM_BYTES; ++i) {
        bool upper_hex = (digits[i] >= '0' && digits[i] <= '9') || (digits[i] >= 'A' && digits[i] <= 'F');
        if (!upper_hex) return false;
    }
    return digits[2 * BESIDE_NAME_RANDOM_BYTES] == '\0';
}

FILE* PageFile::open(const char* path, mode_t mode) {
    if (stream_ != nullptr) {
        errno = EBUSY;
        return nullptr;
    }
    size_t length = std::strlen(path);
    if (length == 0 || length > PATH_MAX_LENGTH) {
        errno = length == 0 ? ENOENT : ENAMETOOLONG;
        return nullptr;
    }
    const char* slash = std::strrchr(path, '/');
    std::string folder = slash == nullptr ? "." : std::string(path, slash == path ? 1 : slash - path);
    int folder_fd = _posix_open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (folder_fd == -1) return nullptr;
    FILE* stream = open_in(folder_fd, slash != nullptr ? slash + 1 : path, path, mode);
    if (stream == nullptr) {
        keeping_errno([&] { _posix_close(folder_fd); });
        return nullptr;
    }
    owns_folder_ = true;
    return stream;
}

FILE* PageFile::open_in(int folder_fd, const char* name, const char* path, mode_t mode) {
    if (stream_ != nullptr) {
        errno = EBUSY;
        return nullptr;
    }
    if (*name == '\0') {
        errno = EISDIR;
        return nullptr;
    }
    if (std::strlen(path) > PATH_MAX_LENGTH) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    a_posix_statbuf status;
    if (_posix_fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.mode)) {
            errno = S_ISDIR(status.mode) ? EISDIR : EINVAL;
            return nullptr;
        }
        if (mode == PAGE_MODE_KEPT) mode = status.mode & 07777;
    } else if (mode == PAGE_MODE_KEPT) {
        mode = NEW_PAGE_MODE & ~current_umask();
    }

    char prefix[PATH_BUFFER_SIZE + 2] = ".";
    ut_strcat(prefix, sizeof prefix, name);
    ut_strcat(prefix, sizeof prefix, ".");
    FILE* stream = nullptr;
    int error = create_beside(folder_fd, &stream, beside_, sizeof beside_, prefix);
    if (error != 0) {
        errno = error;
        return nullptr;
    }

    stream_ = stream;
    mode_ = mode;
    folder_fd_ = folder_fd;
    owns_folder_ = false;
    ut_strcpy(path_, sizeof path_, path);
    ut_strcpy(name_, sizeof name_, name);
    return stream_;
}

unsigned PageFile::commit() {
    if (stream_ == nullptr) {
        errno = EBADF;
        return 0;
    }
    int descriptor = fileno(stream_);
    if (_posix_fflush(stream_) != 0 || _posix_fchmod(descriptor, mode_) != 0 || _posix_fsync(descriptor) != 0) {
        discard();
        return 0;
    }
    FILE* stream = stream_;
    stream_ = nullptr;
    bool renamed = _posix_fclose(stream) == 0 && _posix_renameat(folder_fd_, beside_, folder_fd_, name_) == 0;
    if (!renamed) keeping_errno([&] { _posix_unlinkat(folder_fd_, beside_, 0); });
    bool synced = renamed && _posix_fsync(folder_fd_) == 0;
    release_folder();
    return synced ? 1 : 0;
}

void PageFile::discard() {
    if (stream_ == nullptr) return;
    keeping_errno([&] {
        _posix_fclose(stream_);
        _posix_unlinkat(folder_fd_, beside_, 0);
    });
    stream_ = nullptr;
    release_folder();
}

void PageFile::release_folder() {
    if (owns_folder_) keeping_errno([&] { _posix_close(folder_fd_); });
    folder_fd_ = -1;
    owns_folder_ = false;
    path_[0] = '\0';
}
