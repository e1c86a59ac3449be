// Creating a directory with its missing parents, and deleting a directory tree.
#pragma once

class UTCollation;

// Creates path and every missing parent with mkdir(mode) (the umask applies),
// stepping through characters with collation (borrowed; NULL: an OS collation
// for the call). An existing directory gives true; anything else already there
// gives false with errno ENOTDIR. Returns true, or false with errno (ENAMETOOLONG
// when path does not fit 1025 bytes, EINVAL for a NULL path).
bool CreateDirectoryTree(char* path, int mode, UTCollation* collation);

// Deletes the tree below dir and dir itself, except entries whose names begin
// with '.' (and so the directories that hold them). Symbolic links are removed,
// never followed: the walk names every entry relative to its open directory.
// A dir that is missing or not a directory gives true with nothing done. Returns
// false when anything it was to remove stayed (a path of the tree longer than
// 1023 bytes is left alone), or dir does not fit 1025 bytes or cannot be opened.
bool CleanupDirectory(char* dir);
