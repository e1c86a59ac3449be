#include "link_rule_walk.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "failure_report.h"
#include "platform/user_account.h"

namespace {

// Links one walk may follow, as the system's own limit on a path.
constexpr unsigned MAX_LINKS_FOLLOWED = 40;

// The state of one walk: how many links it followed so far, and whether the
// owners of the links it meets were decided already (the walk must then end
// at the very file a walk that decided them reached).
struct Walk {
    unsigned links_followed = 0;
    bool owners_decided = false;
};

// open_below within one walk, so that the links followed through link
// targets count towards one limit.
int open_path(int dir_fd, const char* path, WalkEnd end, bool create_folder, mode_t mode, Walk& walk);

// Closes fd, keeping errno.
void close_keeping_errno(int fd) {
    keeping_errno([&] { _posix_close(fd); });
}

// Closes fd and answers -1 with errno error (0: errno as it is).
int close_failing(int fd, int error = 0) {
    close_keeping_errno(fd);
    if (error != 0) errno = error;
    return -1;
}

// True when a and b are the status of one file.
bool same_file(const a_posix_statbuf& a, const a_posix_statbuf& b) {
    return a.device == b.device && a.inode == b.inode;
}

// True when a link of owner is followed wherever it leads.
bool owner_is_trusted(uint32_t owner) { return owner == 0 || owner == static_cast<uint32_t>(effective_user_id()); }

// Follows the link of another user, its target (read from the link's
// folder dir_fd) walked as end asks, when that target belongs to the link's
// owner. The rule is decided before anything behind the link is opened: the
// target is first located (O_PATH all the way) and its owner compared; then
// it is walked again as end asks, and must be the file located. Any failure
// before the owners match is LINK_NOT_FOLLOWED.
int follow_link_of_another_user(int dir_fd, const char* target, uint32_t link_owner, WalkEnd end, Walk& walk) {
    Walk locating = walk;
    int located = open_path(dir_fd, target, WalkEnd::ANY_FILE, false, 0, locating);
    if (located == -1) {
        errno = LINK_NOT_FOLLOWED;
        return -1;
    }
    a_posix_statbuf reached;
    if (_posix_fstat(located, &reached) != 0 || reached.owner != link_owner) {
        return close_failing(located, LINK_NOT_FOLLOWED);
    }
    if (end == WalkEnd::ANY_FILE) {
        walk.links_followed = locating.links_followed;
        return located;
    }
    _posix_close(located);
    Walk opening = walk;
    opening.owners_decided = true;
    int fd = open_path(dir_fd, target, end, false, 0, opening);
    walk.links_followed = opening.links_followed;
    if (fd == -1) return -1;
    a_posix_statbuf opened;
    if (_posix_fstat(fd, &opened) != 0) return close_failing(fd);
    if (!same_file(opened, reached)) return close_failing(fd, EAGAIN);
    return fd;
}

// Follows the symbolic link name in dir_fd, held on link_fd (which it
// closes) with the status link, under the rule. A link with a second name is
// never followed (anyone may have made that name for a link of root's); one
// of root or of this user is, wherever it leads; another user's, see
// follow_link_of_another_user.
int follow_link(int dir_fd, int link_fd, const a_posix_statbuf& link, WalkEnd end, Walk& walk) {
    if (++walk.links_followed > MAX_LINKS_FOLLOWED) return close_failing(link_fd, ELOOP);
    char target[PATH_BUFFER_SIZE];
    if (_posix_readlinkat(link_fd, "", target, sizeof target) == -1) return close_failing(link_fd);
    _posix_close(link_fd);
    if (link.link_count > 1) {
        errno = LINK_WITH_SECOND_NAME;
        return -1;
    }
    if (walk.owners_decided || owner_is_trusted(link.owner)) return open_path(dir_fd, target, end, false, 0, walk);
    return follow_link_of_another_user(dir_fd, target, link.owner, end, walk);
}

// Opens the regular file held on held_fd (which it closes), with the status
// examined, for reading, when it has one name (see core/posix/open_regular.h:
// nothing is read from it before). A file that is not regular is never
// opened: EISDIR or EINVAL, or the error of its access check by name in
// dir_fd when it cannot be read either.
int open_regular_file(int dir_fd, const char* name, int held_fd, const a_posix_statbuf& examined) {
    int error = _posix_regular_file_error(examined, {.one_name = true});
    if (error == EISDIR || error == EINVAL) {
        if (_posix_faccessat(dir_fd, name, R_OK, 0) != 0) error = errno;
    }
    if (error != 0) return close_failing(held_fd, error);
    int fd = _posix_open_held(held_fd, O_RDONLY);
    close_keeping_errno(held_fd);
    return fd;
}

// Opens the folder name in dir_fd, held on held_fd (which it closes) with
// the status examined, read-only: by name, never through a link, and it must
// be the folder held.
int open_folder(int dir_fd, const char* name, int held_fd, const a_posix_statbuf& examined) {
    _posix_close(held_fd);
    int fd = _posix_openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (fd == -1) {
        // A link or another file put at the name after it was examined.
        if (errno == ELOOP || errno == ENOTDIR) errno = EAGAIN;
        return -1;
    }
    a_posix_statbuf opened;
    if (_posix_fstat(fd, &opened) != 0) return close_failing(fd);
    if (!same_file(examined, opened)) return close_failing(fd, EAGAIN);
    return fd;
}

// Opens the one name in dir_fd as end asks, making a missing folder when
// create_folder is set. The name is held (O_PATH, never followed) and
// examined on that descriptor before anything else is done with it.
int open_name(int dir_fd, const char* name, WalkEnd end, bool create_folder, mode_t mode, Walk& walk) {
    int held = _posix_hold_at(dir_fd, name);
    if (held == -1) {
        if (errno != ENOENT || !create_folder || end != WalkEnd::FOLDER) return -1;
        if (_posix_mkdirat(dir_fd, name, static_cast<int>(mode)) != 0 && errno != EEXIST) return -1;
        held = _posix_hold_at(dir_fd, name);
        if (held == -1) return -1;
    }
    a_posix_statbuf examined;
    if (_posix_fstat(held, &examined) != 0) return close_failing(held);
    if (S_ISLNK(examined.mode)) return follow_link(dir_fd, held, examined, end, walk);
    if (end == WalkEnd::ANY_FILE) return held;
    if (end == WalkEnd::REGULAR_FILE) return open_regular_file(dir_fd, name, held, examined);
    if (!S_ISDIR(examined.mode)) return close_failing(held, ENOTDIR);
    if (end == WalkEnd::SEARCHED_FOLDER) return held;
    return open_folder(dir_fd, name, held, examined);
}

int open_path(int dir_fd, const char* path, WalkEnd end, bool create_folder, mode_t mode, Walk& walk) {
    std::string rest = path;
    // The names of the path, the empty ones and "." dropped.
    std::vector<std::string> names;
    for (size_t start = 0; start <= rest.size();) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        std::string name = rest.substr(start, slash - start);
        if (!name.empty() && name != ".") names.push_back(name);
        start = slash + 1;
    }
    // The folder the walk starts from is only searched, unless it is the end.
    bool start_is_end = names.empty() && end == WalkEnd::FOLDER;
    int current = _posix_openat(rest.starts_with('/') ? AT_FDCWD : dir_fd, rest.starts_with('/') ? "/" : ".",
                                (start_is_end ? O_RDONLY : O_PATH) | O_DIRECTORY, 0);
    if (current == -1) return -1;
    if (names.empty()) {
        if (end == WalkEnd::FOLDER || end == WalkEnd::SEARCHED_FOLDER) return current;
        return close_failing(current, EISDIR);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        bool last = i + 1 == names.size();
        int next = open_name(current, names[i].c_str(), last ? end : WalkEnd::SEARCHED_FOLDER, last && create_folder,
                             mode, walk);
        close_keeping_errno(current);
        if (next == -1) return -1;
        current = next;
    }
    return current;
}

}  // namespace

int open_below(int dir_fd, const char* path, WalkEnd end, bool create_folder, mode_t mode) {
    Walk walk;
    return open_path(dir_fd, path, end, create_folder, mode, walk);
}
