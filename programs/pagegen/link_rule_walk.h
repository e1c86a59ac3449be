// Paths below the installation root, and the root's own path from "/",
// walked one name at a time from an open folder, so that pagegen run as root
// acts only where the root's owner could.
// A symbolic link met on the way is followed only when it belongs to root, to
// the user running pagegen, or to the owner of what it leads to; its own
// target is walked the same way, from "/" or from the link's folder. A link
// with more than one name is never followed: a second name may be anyone's,
// given to a link of root's. Whether a link is followed is decided before
// anything behind it is opened: the link is held (O_PATH) while it is read,
// and the target of another user's link is located without opening anything
// (O_PATH all the way) and its owner compared; the file then opened must be
// the one located. A link not followed counts as absent: the walk fails with
// LINK_NOT_FOLLOWED or LINK_WITH_SECOND_NAME, whatever lies behind it (a
// file, a folder, nothing), and nothing behind it is touched. Each name is
// held (O_PATH, never followed) and examined on that descriptor before
// anything else is done with it: a folder passed through stays held (search
// permission is enough), a regular file is opened through the descriptor
// that was checked (the rule of core/posix/open_regular.h), and a folder
// opened is opened by name and checked to be the one held, so a name swapped
// in meanwhile fails the walk rather than reaching past the rule.
#pragma once

#include <cerrno>
#include <sys/types.h>

// The error numbers of a walk stopped by a symbolic link the rule does not
// follow: one of another user that leads to no file of that user, and one
// with more than one name. No call the walk makes answers either; pagegen's
// words for them are in failure_report.h.
inline constexpr int LINK_NOT_FOLLOWED = ENOLINK;
inline constexpr int LINK_WITH_SECOND_NAME = EMULTIHOP;

// What the last name of a walk must be.
enum class WalkEnd {
    FOLDER,           // a folder, opened read-only
    SEARCHED_FOLDER,  // a folder, held to reach names in it (O_PATH: it need not be readable)
    REGULAR_FILE,     // a regular file with one name, opened read-only
    ANY_FILE,         // whatever stands there, held for its status only (O_PATH: no read, no device opened)
};

// Opens path (names separated by '/', relative to the open folder dir_fd; an
// absolute path starts from "/") as end asks, every name before the last being
// a folder. With create_folder, a missing last folder (not one behind a link)
// is made with mode (less the umask). Returns the descriptor; -1 with errno:
// LINK_NOT_FOLLOWED or LINK_WITH_SECOND_NAME, ENOTDIR for a name that should
// be a folder and is not, EISDIR for a folder where a regular file is asked,
// EINVAL for any other file that is not regular (neither is opened; when it
// cannot be read either, the error of that check, such as EACCES, is given
// instead), EMLINK for a regular file with more than one name (not opened),
// EAGAIN when a folder changed between its examination and its opening,
// ELOOP after 40 links, EOPNOTSUPP where /proc cannot be used, else the
// failing call's.
int open_below(int dir_fd, const char* path, WalkEnd end, bool create_folder = false, mode_t mode = 0);
