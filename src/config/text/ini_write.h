// The INI writer: the text form of a section. The parse reads that text back
// as the same section (name, keys and values in order) when the comment
// character is not '[', no name, key or value holds a CR or LF, every key is
// non-empty, holds no '=', does not start with the comment character and has
// no blanks (space, 0x09-0x0D) at either end, no value has blanks at either
// end, no key that starts with '[' has a value that ends with ']', and no key
// or value is NULL. Else it reads something else: a line break starts a new
// line, a key is cut at its first '=', outer blanks are trimmed, an entry
// with an empty or NULL key is lost, an entry line that starts with '[' and
// ends with ']' starts a section of that name, a NULL value reads back as "",
// and '[' as the comment character hides the header, and with it the section.
#pragma once

#include "config/text/cfgsection.h"
#include "core/utstring.h"

// Appends to out "[", the name, "]" and LF, then the key, "=", the value and
// LF for every entry in order, then one more LF; a NULL name, key or value
// adds no bytes. Nothing is quoted or escaped. Returns 1, or 0 with out
// unchanged when it cannot grow (or would reach 4 GiB).
unsigned write_ini_section(const c_cfg_section_base& section, UTString& out);
