// Case-insensitive compares that fold the ASCII letters only, so results never
// depend on a locale. Results are negative, 0 or positive: the difference of
// the folded bytes (taken as unsigned) where the texts first differ.
#pragma once

// Compares a and b after folding 'A'-'Z' to lower case, up to the first difference or a common NUL.
// Returns folded a minus folded b at the stopping byte (0 when equal).
int stricmp(const char* a, const char* b);

// stricmp over at most n bytes; n 0, or a common NUL before n, gives 0.
int strnicmp(const char* a, const char* b, unsigned n);

// stricmp over exactly n bytes: a NUL byte is compared like any other; n 0 gives 0.
int memicmp(const void* a, const void* b, unsigned n);

// Same as stricmp.
inline int strcmpi(const char* a, const char* b) { return stricmp(a, b); }
// Same as stricmp.
inline int _stricmp(const char* a, const char* b) { return stricmp(a, b); }
// Same as strnicmp.
inline int _strnicmp(const char* a, const char* b, unsigned n) { return strnicmp(a, b, n); }
// Same as memicmp.
inline int _memicmp(const void* a, const void* b, unsigned n) { return memicmp(a, b, n); }

// Case-insensitive (ASCII) order that accepts NULL: 0 for the same pointer (both NULL included),
// 1 when only a is NULL, -1 when only b is NULL (NULL sorts after every text); else as stricmp.
long ut_stricmp(const char* a, const char* b);
