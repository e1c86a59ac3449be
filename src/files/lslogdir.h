// Where the product's log files go: the backup history file and diagnostic
// files. Each rule ends in a folder the caller may write to, trying the
// folder an environment variable names, then the user data folder (created
// when missing), then the working folder. These locators write no message.
#pragma once

// The backup history file's path: the first writable folder of KVLOGDIR, the
// user data folder (made ready as LS_GetKorvaUserAppDataPath with create) and
// the working folder ("."), then "/" (unless the folder ends with one) and name.
// Returns the length stored in (out, size); 0 with out "" when no folder is
// usable, name is NULL or empty, or the path does not fit (errno ENAMETOOLONG).
unsigned LS_PlaceBackupHistoryFile(const char* name, char* out, unsigned size);

// The diagnostics folder: KVDIAGDIR when it names a writable folder (without a
// final '/'); else "diagnostics" in the user data folder, both created with mode
// 0777 when missing; else the working folder "." when writable; else the temp
// folder (UTGetTempDir), or "/tmp" when none is set. Returns the length stored
// in (out, size); 0 with out untouched when that last choice is no writable
// folder or does not fit (then errno ENAMETOOLONG).
unsigned LS_GetDiagnosticDir(char* out, unsigned size);

// The diagnostics folder of LS_GetDiagnosticDir + "/" + name. Returns the length
// stored in (out, size); 0 with out untouched when no folder is usable, and 0
// with out "" when name is NULL or empty or the path does not fit (errno
// ENAMETOOLONG).
unsigned LS_PlaceDiagnosticFile(const char* name, char* out, unsigned size);
