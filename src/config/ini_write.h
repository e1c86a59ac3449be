// The INI writer: the text form of a section, as the parse reads it back.
#pragma once

#include "config/cfgsection.h"
#include "core/utstring.h"

// Appends to out "[", the name, "]" and LF, then the key, "=", the value and
// LF for every entry in order, then one more LF; a NULL name, key or value
// adds no bytes. Nothing is quoted or escaped. Returns 1, or 0 with out
// unchanged when it cannot grow (or would reach 4 GiB).
unsigned write_ini_section(const c_cfg_section_base& section, UTString& out);
