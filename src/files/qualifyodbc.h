// The ODBC data-source file: its place from ODBCINI, ODBC_INI, ODBCHOME, HOME or
// the password database's home directory, in that order.
#pragma once

// The ODBC data-source file named name in (out, size): the first candidate whose
// variable is set (even empty) or, last, the password entry's home directory.
// With must_exist set a candidate counts only when FileExists accepts it, and
// after the last one the working folder and PATH are searched for name.
// Returns strlen(out): 0 with out "" when nothing applies, name is NULL, a value
// is longer than a variable may be, or the path does not fit (errno ENAMETOOLONG).
unsigned LS_QualifyOdbcIniFile(const char* name, char* out, unsigned size, unsigned must_exist);

// LS_QualifyOdbcIniFile without must_exist: where the ODBC data-source file goes.
unsigned LS_PlaceOdbcIniFile(const char* name, char* out, unsigned size);
