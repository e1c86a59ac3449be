// Splitting a path into directory, file name and extension, and joining them
// again. Characters are stepped with the LSCharFunctions byte lengths; only '/'
// is a separator, and the drive piece is always empty (kept for the interface).
#pragma once

// Points into path without copying. All eight outputs are first set to NULL and 0.
// dir: from the start up to and including the last '/' (NULL without '/');
// fname: the text after it up to its last '.' (NULL when that piece is empty);
// ext: from that last '.' to the end (NULL without '.'); drive: always NULL.
void ut_splitpath2(const char* path, const char** drive, unsigned* drive_len, const char** dir, unsigned* dir_len,
                   const char** fname, unsigned* fname_len, const char** ext, unsigned* ext_len);

// Splits like ut_splitpath2 and copies each piece, NUL-terminated, into its buffer;
// NULL buffers are skipped, a missing piece (and drive) gives "" when its size is
// non-zero. Returns 1; when a piece does not fit: 0, every given buffer "" (size
// non-zero) and errno ENAMETOOLONG.
unsigned ut_splitpath(const char* path, char* drive, unsigned drive_size, char* dir, unsigned dir_size, char* fname,
                      unsigned fname_size, char* ext, unsigned ext_size);

// Copies n bytes of src (stopping at a NUL) into (dest, size), NUL-terminated.
// A NULL src makes dest "" (size non-zero) and gives 1. Returns 1 when all fitted, else 0.
unsigned copy_piece(char* dest, unsigned size, const char* src, unsigned n);

// Joins dir, fname and ext into (out, size) (drive is ignored): a non-empty dir,
// then one separator unless dir ends with '/' (*sep when sep is given and non-empty,
// else '/'; a final '/' of dir is replaced by *sep when sep is given), then fname,
// then ext with a '.' before it unless it begins with '.'. Returns 1; when the
// result does not fit: 0, out "" (size non-zero) and errno ENAMETOOLONG.
unsigned ut_makepath(char* out, unsigned size, const char* drive, const char* dir, const char* fname, const char* ext,
                     const char* sep);
