// The update-check pages under the root's "support" folder.
#pragma once

#include "config/inifile.h"

// Regenerates every existing page in "support" (in English) and in its
// language folders (in their language), then writes "updchk.html" in every
// language folder, creating "support" and the folder when missing, and gives
// it mode 0777. Each page reads its hidden inputs from ini. Results of the
// single pages are not reported; a section of ini that cannot be read back
// ends the program with exit status 1.
void regenerate_support_pages(c_cfg_inifile& ini);
