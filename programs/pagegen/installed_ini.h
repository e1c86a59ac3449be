// installed.ini: one section per installed component and the "URLs" section
// holding the update query URLs.
#pragma once

#include "config/inifile.h"

enum class InstalledIniResult {
    WRITTEN,
    NOT_WRITTEN,    // reported on standard error
    OUT_OF_MEMORY,  // not reported
};

// Empties installed.ini under its lock and writes, for every component found
// installed (in table order), a section named by the component holding
// vendor, p, v and os, then the "URLs" section with GetUpdates and
// CheckYesNo, and gives the file mode 0666. NOT_WRITTEN when the file cannot
// be opened (nothing is then detected) or a section cannot be written (no
// later section is tried and the mode is left): "pagegen: cannot write
// '<file>': <reason>" is then on standard error. OUT_OF_MEMORY when a section
// object, one of its entries or a component's version object cannot be
// allocated (the file keeps what was written).
InstalledIniResult write_installed_ini(c_cfg_inifile& ini);
