// The update-check pages under the root's "support" folder.
#pragma once

#include "config/file/inifile.h"

// Regenerates every existing page in "support" (in English) and in its
// language folders (in their language), then writes "updchk.html" in every
// language folder, creating "support" and the folder when missing, each with
// its mode of file_modes.h. The folders are reached from root_descriptor
// under the link rule of link_rule_walk.h: a link it does not follow counts
// as no folder when pages are looked for, and is reported as a folder that
// cannot be made when a page is to be written there. Each page reads its
// hidden inputs from ini and is replaced only once written whole; something
// other than a regular file at a page's name is left as it is. Then removes from each folder it wrote pages
// in the files that stopped runs left beside pages (see stray_page_files.h).
// Returns 1 when every page was written; 0 when a page, a folder or a removal
// failed (each failure reported once, on one line of standard error, the page
// keeping its old content; without "support" no generic page is tried). A
// section of ini that cannot be read back ends the program with exit status 1.
unsigned regenerate_support_pages(c_cfg_inifile& ini);
