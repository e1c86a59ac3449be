// The installation root pagegen works under, the monitor option, and the
// paths derived from the root.
#pragma once

#include "core/buffer_sizes.h"

// The installation root from the command line, ending in '/' unless it is
// empty (every path is then relative to the working folder).
extern char kvroot[PATH_BUFFER_SIZE];

// 1 when the monitor option was given: detection then searches the monitor row too.
extern unsigned kvmon;

// kvroot followed by "installed.ini".
extern char instinifile[PATH_BUFFER_SIZE];

// The root's folder, open for the whole run once open_install_root answered
// 1; every page and folder below it is reached from it (see link_rule_walk.h).
extern int root_descriptor;

// The longest path pagegen builds below the root; a root must leave room for it.
inline constexpr char LONGEST_PATH_BELOW_ROOT[] = "support/xx/upkvdoc.html";

// Sets kvroot to root, with '/' appended when root is not empty and does not
// end in one, and instinifile to kvroot + "installed.ini". Returns 1, or 0
// with both "" when LONGEST_PATH_BELOW_ROOT would not fit after the root in a
// path buffer (PATH_MAX_LENGTH characters), so no path is ever cut.
unsigned set_install_root(const char* root);

// Opens the folder named by kvroot (the working folder for "") as
// root_descriptor, its path walked from "/" (a relative one from the working
// folder) under the link rule of link_rule_walk.h, every folder before it
// only searched; then waits for the whole-folder lock on it that runs on one
// root take in turn (see lock_wait.h); the lock goes when the process ends.
// Returns 1; 0 with errno (as open_below answers: ENOTDIR when something
// other than a folder stands there, LINK_NOT_FOLLOWED, ...;
// LOCK_HELD_ELSEWHERE when the lock stayed held elsewhere).
unsigned open_install_root();
