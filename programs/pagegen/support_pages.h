// The update-check pages under the root's "support" folder.
#pragma once

#include "config/inifile.h"

// Regenerates every existing page in "support" (in English, mode 0600) and in
// its language folders (in their language, mode 0600), then writes
// "updchk.html" in every language folder (mode 0777), creating "support" and
// the folder when missing. Each page reads its hidden inputs from ini and is
// replaced only once written whole. Returns 1 when every page was written; 0
// when a page or a folder could not be (each one reported on standard error,
// the page keeping its old content; without "support" no generic page is
// tried). A section of ini that cannot be read back ends the program with
// exit status 1.
unsigned regenerate_support_pages(c_cfg_inifile& ini);
