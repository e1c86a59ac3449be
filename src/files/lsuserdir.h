// The user data folder ".korvane17" in the home directory, and where per-user
// product files are placed. These locators empty their output first, write no
// message, and treat a path that does not fit as a failure (out "").
#pragma once

// The user data folder's name inside the home directory.
constexpr const char* USER_DATA_DIR_NAME = ".korvane17";

// The user data folder (home directory + "/" + ".korvane17") in (out, size),
// NUL-terminated. With create set the folder must be a writable folder or is
// created with mode 0777 (less the umask); without it the disk is not consulted.
// Returns 1; 0 with out "" when there is no home directory, the path does not fit,
// or the folder cannot be used (errno from the failed creation).
unsigned LS_GetKorvaUserAppDataPath(char* out, unsigned size, unsigned create);

// Where a per-user product file named name is written: ".odbc.ini" goes where
// LS_PlaceOdbcIniFile says; anything else into the user data folder (made ready
// as above), or, when that folder cannot be used, name alone (relative to the
// working folder). Returns the length stored in (out, size); 0 with out "" when
// name is NULL or the path does not fit.
unsigned LS_PlaceKorvaFile(const char* name, char* out, unsigned size);

// The user data folder (made ready as LS_GetKorvaUserAppDataPath with create) +
// "/" + name in (out, size). The second argument is ignored. Returns the length;
// 0 with out "" when the folder cannot be used or the path does not fit.
unsigned LS_PlaceIniFile(const char* name, unsigned per_user, char* out, unsigned size);

// As LS_PlaceIniFile (so the user data folder is created when missing), and the
// file must then exist and be no folder. Returns the length; 0 with out "" otherwise.
unsigned LS_QualifyIniFile(const char* name, unsigned per_user, char* out, unsigned size);
