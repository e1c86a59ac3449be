// Locating the help file for the user's language.
#pragma once

// Tries each file-name pattern of the NULL-terminated patterns in order: "%1"
// in it stands for the ISO 639 code of the OS language (KVLANG first), and the
// name is looked for as LS_QualifyKorvaFile(0x40, ...) does (the installation,
// the working folder, the user data folder, PATH). Returns the length of the
// first file found, stored in (out, size); 0 with out "" (when out is not NULL
// and size not 0) when no pattern yields one. A pattern whose name does not fit
// 1024 bytes is passed over.
unsigned LS_FindHelpFile(const char** patterns, char* out, unsigned size);
