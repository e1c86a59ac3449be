/*
 * Holds the root path, its installed.ini path and the root's open folder as globals;
 * set_install_root fills the paths before open_install_root opens the folder kvroot names and
 * takes its exclusive lock.
 */
#include "install_paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

#include "core/keep_errno.h"
#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "link_rule_walk.h"
#include "lock_wait.h"

char kvroot[PATH_BUFFER_SIZE];
unsigned kvmon;
char instinifile[PATH_BUFFER_SIZE];
int root_descriptor = -1;

unsigned set_install_root(const char* root) {
    kvroot[0] = '\0';
    instinifile[0] = '\0';
    size_t length = std::strlen(root);
    bool needs_slash = length > 0 && root[length - 1] != '/';
    size_t root_length = length + (needs_slash ? 1 : 0);
    // For example, "/opt/kv" has 7 characters, 8 with the added '/', and the 23 of
    // LONGEST_PATH_BELOW_ROOT bring it to 31, which must not exceed PATH_MAX_LENGTH.
    if (root_length + std::strlen(LONGEST_PATH_BELOW_ROOT) > PATH_MAX_LENGTH) return 0;
    ut_strcpy(kvroot, sizeof kvroot, root);
    if (needs_slash) ut_strcat(kvroot, sizeof kvroot, "/");
    ut_strcpy(instinifile, sizeof instinifile, kvroot);
    ut_strcat(instinifile, sizeof instinifile, "installed.ini");
    return 1;
}

unsigned open_install_root() {
    int fd = open_below(AT_FDCWD, kvroot[0] != '\0' ? kvroot : ".", WalkEnd::FOLDER);
    if (fd == -1) return 0;
    // LOCK_NB makes each attempt fail at once, so wait_for_lock can pause and retry until its
    // bound.
    if (wait_for_lock([&] { return _posix_flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        keeping_errno([&] { _posix_close(fd); });
        return 0;
    }
    root_descriptor = fd;
    return 1;
}
