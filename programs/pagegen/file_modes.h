// The modes of what pagegen writes and makes below the root. A file is given
// its mode whatever the umask and whatever mode it had; a folder is created
// with its mode less the umask, keeping the group-set bit of the folder it is
// made in. None lets others write, so no umask opens a page to other users.
#pragma once

#include <sys/types.h>

// root/installed.ini: everyone may read it, its owner and group change it. An
// installed.ini placed elsewhere (relative root) keeps the mode the INI object
// created it with (inifile.h).
inline constexpr mode_t INSTALLED_INI_MODE = 0664;

// An existing page regenerated in "support" or a language folder: its owner's only.
inline constexpr mode_t REGENERATED_PAGE_MODE = 0600;

// updchk.html in each language folder: read and run by everyone, changed by
// its owner and group.
inline constexpr mode_t GENERIC_PAGE_MODE = 0775;

// "support" and its language folders, where pagegen creates them.
inline constexpr mode_t CREATED_FOLDER_MODE = 0775;
