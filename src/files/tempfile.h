// The temp directory (KVTMP, TMP, TMPDIR, TEMP, else "/tmp") and fresh temp
// file names in it.
#pragma once

#include "core/buffer_sizes.h"

// Writes the temp directory into (out, size) and returns its length: the value
// of the first of KVTMP, TMP, TMPDIR, TEMP that is set, even when a later one
// is set too; "/tmp" when that value is empty or none is set. Size 0 gives 0
// and writes nothing. A value of TEMP_ENV_VALUE_SIZE bytes or more, or a
// directory that does not fit out, gives "" and 0 with errno ENAMETOOLONG.
unsigned UTGetTempDirOrDefault(char* out, unsigned size);

// As UTGetTempDirOrDefault without the default: no variable set, or an empty
// value in the first one set, gives "" and 0.
unsigned UTGetTempDir(char* out, unsigned size);

// Writes into (out, size) a path in the temp directory (as by
// UTGetTempDirOrDefault) that names no readable file: the directory, "/" unless
// it ends in one, prefix (NULL or "" for none) and 32 random lowercase hex
// digits. The file is not created. Gives out "" when the path does not fit
// (errno ENAMETOOLONG), when the random source delivers fewer bytes than asked
// (errno EIO) or when every one of a bounded number of names exists (errno
// EEXIST). Size 0 writes nothing.
void GetTempFilename(char* out, unsigned size, const char* prefix);
