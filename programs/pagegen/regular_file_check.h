// pagegen writes regular files only: what stands at a path it is to write.
#pragma once

// Why pagegen refuses to write at path: NULL when nothing stands there, when
// a regular file with one name does, or when path cannot be examined (the
// write then reports why); else "Too many links" for a regular file with
// more than one name (it would be changed in place under each), "Is a
// directory" for a folder and "Not a regular file"
// for a symbolic link (whatever it points to), a FIFO, a socket or a device.
// Nothing is opened, so nothing at path can block the caller.
const char* refusal_reason(const char* path);
