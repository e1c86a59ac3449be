// installed.ini: one section per installed component and the "URLs" section
// holding the update query URLs.
#pragma once

#include "inst_inifile.h"

enum class InstalledIniResult {
    WRITTEN,
    NOT_WRITTEN,    // reported on standard error; the file keeps its old text
    LOCKED,         // reported: another program held its lock too long; nothing was touched
    OUT_OF_MEMORY,  // not reported; the file keeps its old text
};

// Replaces the sections of installed.ini, under its lock and in one rewrite,
// by a section for every component found installed (in table order), named
// by the component and holding vendor, p, v and os, then the "URLs" section
// with GetUpdates and CheckYesNo; so the file holds its whole old or its whole
// new text at every moment. Then gives root/installed.ini its mode
// (file_modes.h) through its descriptor.
// LOCKED when another program holds its whole-file lock past the wait's bound
// (lock_wait.h), or keeps its change lock (a reader, or a write lock over the
// whole file to its end and beyond) as long as an open or a rewrite waits for
// it, about two seconds (inifile.h): "pagegen: cannot write '<file>': locked
// by another program", and nothing is changed.
// NOT_WRITTEN when the file cannot be opened (nothing is then detected; a
// symbolic link, a FIFO or a device is not opened, a file with a second name
// is refused, see c_inst_inifile::open),
// written or given its mode: "pagegen: cannot write '<file>': <reason>" or
// "pagegen: cannot set the mode of '<file>': <reason>" is then on standard
// error (the reason names the journal's path when something other than the
// file's journal stands there). OUT_OF_MEMORY when a section object, one of
// its entries or a component's version object cannot be allocated.
InstalledIniResult write_installed_ini(c_inst_inifile& ini);
