#include "files/fileutil_dirtree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/buffer_sizes.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"

namespace {

// A directory is opened only as itself: a symbolic link in its place fails.
constexpr int DIRECTORY_OPEN_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

bool is_dot_or_dot_dot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Judges the removal of a directory: a directory that stayed only because it
// holds entries kept on purpose (names beginning with '.', at any depth) has
// not failed.
bool directory_removal_succeeded(int result, bool kept_hidden) {
    return result == 0 || errno == ENOENT || (kept_hidden && (errno == ENOTEMPTY || errno == EEXIST));
}

bool empty_directory(int dir_fd, unsigned path_length, bool* kept_hidden);

// Removes the entry name of the open directory parent_fd, whose path would be
// path_length bytes long: a directory with its tree, anything else (a symbolic
// link too) by unlinking it. Sets *kept_hidden when a directory stays because
// entries below it are kept on purpose. Returns true when the entry is gone or
// stays only for that reason.
bool remove_entry(int parent_fd, const char* name, unsigned path_length, bool* kept_hidden) {
    a_posix_statbuf status;
    if (_posix_fstatat(parent_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(status.mode)) return _posix_unlinkat(parent_fd, name, 0) == 0 || errno == ENOENT;

    const int fd = _posix_openat(parent_fd, name, DIRECTORY_OPEN_FLAGS, 0);
    if (fd == -1) return errno == ENOENT;
    bool kept_below = false;
    const bool entries_removed = empty_directory(fd, path_length, &kept_below);
    const int removal = _posix_unlinkat(parent_fd, name, AT_REMOVEDIR);
    if (removal != 0 && kept_below) *kept_hidden = true;
    return directory_removal_succeeded(removal, kept_below) && entries_removed;
}

// Removes every entry of the open directory dir_fd (which it takes over and
// closes) except those whose names begin with '.', and sets *kept_hidden when
// such entries stay in it or below it. path_length is the directory's path length without a final
// '/'; an entry whose path would not fit TREE_WALK_PATH_SIZE is left alone.
// Returns true when every entry it was to remove is gone.
bool empty_directory(int dir_fd, unsigned path_length, bool* kept_hidden) {
    DIR* dir = _posix_fdopendir(dir_fd);
    if (dir == nullptr) {
        _posix_close(dir_fd);
        return false;
    }
    bool all_removed = true;
    for (;;) {
        const struct dirent* entry = _posix_readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) all_removed = false;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') {
            if (!is_dot_or_dot_dot(name)) *kept_hidden = true;
            continue;
        }
        const unsigned entry_length = path_length + 1 + static_cast<unsigned>(std::strlen(name));
        if (entry_length >= TREE_WALK_PATH_SIZE || !remove_entry(dir_fd, name, entry_length, kept_hidden))
            all_removed = false;
    }
    _posix_closedir(dir);
    return all_removed;
}

}  // namespace

bool CleanupDirectory(char* dir) {
    if (dir == nullptr) {
        errno = EINVAL;
        return false;
    }
    char path[PATH_BUFFER_SIZE];
    if (!ut_strcpy(path, sizeof path, dir)) {
        errno = ENAMETOOLONG;
        return false;
    }
    a_posix_statbuf status;
    if (_posix_lstat(path, &status) != 0 || !S_ISDIR(status.mode)) return true;

    const int fd = _posix_open(path, DIRECTORY_OPEN_FLAGS, 0);
    if (fd == -1) return false;
    unsigned path_length = static_cast<unsigned>(std::strlen(path));
    if (path_length > 0 && path[path_length - 1] == '/') --path_length;
    bool kept_hidden = false;
    const bool entries_removed = empty_directory(fd, path_length, &kept_hidden);
    const int removal = _posix_rmdir(path);
    return directory_removal_succeeded(removal, kept_hidden) && entries_removed;
}
