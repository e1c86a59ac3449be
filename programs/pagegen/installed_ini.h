// installed.ini: one section per installed component and the "URLs" section
// holding the update query URLs.
#pragma once

#include "config/inifile.h"

// Empties installed.ini under its lock and writes, for every component found
// installed (in table order), a section named by the component holding
// vendor, p, v and os, then the "URLs" section with GetUpdates and
// CheckYesNo, and gives the file mode 0666. When the file cannot be opened
// nothing is detected or written. Returns 1; 0 when a section object, one of
// its entries or a component's version object cannot be allocated (the file
// keeps what was written).
unsigned write_installed_ini(c_cfg_inifile& ini);
