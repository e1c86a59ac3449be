// Product file locators: finding an installed file of the product by its kind,
// the running program's path, and loading a shared library found that way.
// Every locator takes an output buffer and its size, empties it first, returns
// the length of the path stored (0 on failure) and writes no message. A path
// that does not fit the buffer is a failure (out "", errno ENAMETOOLONG).
#pragma once

// File kinds: one bit says what kind of file is looked for and so which
// installation folders and search-path variables are tried.
constexpr int LS_KIND_PROGRAM = 0x1;             // programs: bin32/, then PATH
constexpr int LS_KIND_SHARED_LIBRARY = 0x2;      // shared libraries: bin32/, lib32/, then LD_LIBRARY_PATH
constexpr int LS_KIND_JAVA = 0x4;                // Java classes and archives: also java/
constexpr int LS_KIND_RESOURCE = 0x8;            // message resource files, conversion tables: also res/
constexpr int LS_KIND_SCRIPT = 0x10;             // also scripts/
constexpr int LS_KIND_TIX = 0x20;                // also tix/
constexpr int LS_KIND_INI = 0x40;                // INI and help files: also the working and user data folders
constexpr int LS_KIND_JAVA_RUNTIME = 0x80;       // Eclipse plug-ins and the Java runtime kept in the installation
constexpr int LS_KIND_INSTALLED_BINARY = 0x100;  // bin32/ only, never a search path
constexpr int LS_KIND_USER_FILE = 0x200;         // installation, scripts/, then the user data folder only
constexpr int LS_KIND_INSTALLED_ONLY = 0x400;    // installation folders only, never a search path

// Decides whether an existing candidate file of the given kind is the one looked
// for; non-zero accepts it.
using a_qualify_callback = unsigned (*)(int kind, const char* path);

// Finds name by the search rules of its kind: an absolute name alone; else the
// running program's folder, the installation root (KORVA17) and its folders for
// the kind, then by kind the working folder, the user data folder, PATH or
// LD_LIBRARY_PATH. A candidate must exist, be no folder and be accepted (a NULL
// accept accepts every candidate). Returns the length of the path stored in
// (out, size), NUL-terminated; 0 with out "" when nothing fits or nothing is found.
unsigned LS_QualifyKorvaFile(int kind, const char* name, char* out, unsigned size, a_qualify_callback accept);

// The default acceptance: for kind 2 only an ELF file of this process's own class
// (a library this process can load); every other kind accepts any file. 1 or 0.
unsigned defaultQualifyCB(int kind, const char* path);

// The address of defaultQualifyCB.
a_qualify_callback GetDefaultQualifyCB();

// Finds name as a shared library (kind 2, defaultQualifyCB) and loads it with
// UTLoadLibrary. Returns the handle, or 0 when nothing was found or the load
// failed (UTGetLoadError then tells why).
void* UTLoadQualifiedLibrary(const char* name);

// The running program's path (possibly relative, as the system gives it) in
// (out, size), NUL-terminated. Returns its length; 0 with out "" when the path is
// not known or does not fit, and 0 with nothing written when out is NULL or size 0.
unsigned LS_GetExecFileName(char* out, unsigned size);

// No location spec exists on this platform: out becomes "" (when it is
// not NULL and size is not 0) and the result is 0.
unsigned LS_GetLocationSpec(char* out, unsigned size);

// No CE location exists on this platform: out becomes "" (when it is not NULL and
// size is not 0) and the result is 0.
unsigned LS_GetLocationCESpec(char* out, unsigned size);

// True when path begins with '/'. A NULL path is not absolute.
bool IsAbsolutePath(const char* path);
