// Older copies of a file kept under today's date: in the file's directory, an
// optional prefix and "-", then the date text, then the extension (a '.' put
// before it unless it has one). The date text is year - 2000, month (1-12) and
// day, two digits each, then a sequence number of at least two digits counting
// from 0 (on 15 December 2026: 26121500 ... 26121599, 261215100, ...); the first
// sequence number whose name is free (lstat finds nothing there) is taken.
#pragma once

// Renames path to the first free date name with prefix (NULL: none) and ext
// (NULL: none) in path's directory. path must be writable by the caller.
// Returns 1; 0 with errno when path is not writable or a name does not fit 1024
// bytes (ENAMETOOLONG), every one of the 65536 sequence numbers of the day is
// taken (EEXIST), or the rename fails.
unsigned RenameFileUsingDateWithPrefix(const char* path, const char* ext, const char* prefix);

// RenameFileUsingDateWithPrefix without a prefix.
unsigned RenameFileUsingDate(const char* path, const char* ext);

// Copies path to the first free date name with ext (no prefix) in path's
// directory and leaves that name in (out, out_size). The copy never overwrites:
// a name taken meanwhile makes it go on to the next number. Returns 1; 0 with
// out "" (out_size above 0) and errno for the failures of the rename above and
// those of the copy, which may leave the part written in the new file.
unsigned CopyFileUsingDate(const char* path, const char* ext, char* out, int out_size);
