// Numbered and ".old" versions of a file: path.1, path.2, ... or path.old.
#pragma once

// Writes base + "." + n in decimal into (out, size), NUL-terminated. Returns 1;
// 0 with out "" (size non-zero) and errno ENAMETOOLONG when it does not fit, and
// 0 with errno EINVAL for a NULL out or base.
unsigned MakeVersionedName(char* out, unsigned size, const char* base, long n);

// Moves path aside as a version of itself. max < 0: to path + ".old", replacing
// an existing one. Otherwise to the first free name of path.1 ... path.limit
// (limit max, or 1000 for max 0), a name being free when nothing (not even a
// dangling link) stands there. When all are taken: max 0 gives 0 (EEXIST); max >
// 0 rotates, provided path exists: path.2 replaces path.1, path.3 path.2, ...,
// and path becomes path.max, so path.1 is the oldest. Every move is one rename,
// which replaces its target only once it succeeds. Returns 1, or 0 with errno
// (ENAMETOOLONG when a name does not fit 1024 bytes).
unsigned RenameVersionedFile(char* path, long max);
