// The search steps the product file locators share: the candidate test, the
// installation folder table, the search-path walk and the folder tests. Each
// step that handles path text steps through characters with the UTCollation it
// is given, so a trail byte of a multibyte character is never taken for a '/'.
#pragma once

#include "files/wlangnam.h"

class UTCollation;

// One row of the installation folders: the kinds looked for in it and the
// folder below the installation root (ending with '/'). A NULL folder ends the table.
struct a_search_location {
    int kinds;
    const char* subdirectory;
};

// The installation folders, in the order they are tried.
extern const a_search_location search_locations[];

// 1 when path, less one final '/', is an existing folder that passes
// _posix_access with W_OK; else 0.
unsigned IsWritableDir(UTCollation& collation, const char* path);

// Copies the value of the environment variable `variable` into (out, size),
// size not 0, when it names a folder that IsWritableDir accepts. Returns 1; 0
// with out "" when the variable is unset, the folder is not usable, or the
// value does not fit.
unsigned LS_GetWritableDirFromEnv(UTCollation& collation, const char* variable, char* out, unsigned size);

// Makes sure path is a usable folder: a missing one is created with mode 0777
// (1 on success, 0 with errno from _posix_mkdir); an existing one must be a
// writable folder (1) or the result is 0. The second argument is ignored.
unsigned create_dir_if_not_exists(const char* path, unsigned unused);

// The running program's folder, ending with '/', in (out, size), NUL-terminated.
// Returns its length; 0 with out "" when the program's path is not known or does not fit.
unsigned GetPathFromExecName(UTCollation& collation, char* out, unsigned size);

// 1 when stat succeeds on path and it is a folder; else 0.
unsigned IsDirectory(const char* path);

// 1 when path exists (_posix_access with F_OK) and is not a folder; else 0.
unsigned IsFile(const char* path);

// 1 when name's extension is ".class", ".cls", ".jar" or ".zip", in any ASCII case; else 0.
unsigned IsJavaFile(UTCollation& collation, const char* name);

// The candidate test on path as it stands: it must exist, be no folder, and be
// accepted for kind (a NULL accept accepts it). 1 or 0.
unsigned LS_TestCandidate(int kind, const char* path, a_qualify_callback accept);

// Builds dir + "/" (unless dir ends with one) + name in (out, size); an empty dir
// gives "/" + name. Returns 1; 0 with out "" when dir is NULL, name is NULL or
// empty, or the path does not fit.
unsigned LS_BuildCandidate(UTCollation& collation, const char* dir, const char* name, char* out, unsigned size);

// Stores dir + "/" (unless dir ends with one) + name (not empty) in (out, size).
// Returns the length; 0 with out "" and errno ENAMETOOLONG when the path does not
// fit PATH_BUFFER_SIZE or (out, size) (out NULL or size 0: 0, nothing written).
unsigned LS_StoreJoinedPath(UTCollation& collation, const char* dir, const char* name, char* out, unsigned size);

// Tests dir + "/" + name. On acceptance copies it into (out, size) and returns
// its length; 0 when name or dir is NULL or empty, the candidate does not fit
// PATH_BUFFER_SIZE or is not accepted (out untouched), or the accepted path does
// not fit (out "", errno ENAMETOOLONG).
unsigned LS_SearchDir(UTCollation& collation, int kind, const char* name, const char* dir, char* out, unsigned size,
                      a_qualify_callback accept);

// LS_SearchDir in dir, then in dir + "/" + the folder of every search_locations
// row that shares a bit with kind, in table order. Returns the first length found, or 0.
unsigned LS_SearchSubDirs(UTCollation& collation, int kind, const char* name, const char* dir, char* out, unsigned size,
                          a_qualify_callback accept);

// Walks the ':'-separated folders of the environment variable `variable` (empty
// entries passed over, double quotes dropped), building each candidate directly
// in (out, size); a candidate that does not fit is passed over. Returns the
// length of the first accepted candidate, left in out; 0 with out "" otherwise.
unsigned _local_searchenv(int kind, const char* name, const char* variable, char* out, unsigned size,
                          a_qualify_callback accept);

// The same walk in a PATH_BUFFER_SIZE work buffer; the accepted path is copied
// into (out, size) and its length returned. 0 with out untouched when nothing is
// accepted or name is NULL or empty; 0 with out "" (ENAMETOOLONG) when the path does not fit.
unsigned LS_SearchPath(int kind, const char* name, const char* variable, char* out, unsigned size,
                       a_qualify_callback accept);

// Copies path into (out, size). Returns its length; 0 with out "" and errno
// ENAMETOOLONG when it does not fit (out NULL or size 0: 0, nothing written).
unsigned LS_StorePath(const char* path, char* out, unsigned size);
