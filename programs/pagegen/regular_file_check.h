// pagegen writes regular files only: what stands at a path it is to write.
#pragma once

// Why pagegen refuses to write at path: 0 when nothing stands there, when a
// regular file with one name does, or when path cannot be examined (the
// write then reports why); else EMLINK for a regular file with more than one
// name (it would be changed in place under each), EISDIR for a folder and
// EINVAL for a symbolic link (whatever it points to), a FIFO, a socket or a
// device (see failure_reason). Nothing is opened, so nothing at path can
// block the caller.
int refusal_error(const char* path);
