// Opening a file that must be a regular one, without ever waiting on a FIFO
// or a device that stands at its name.
#pragma once

// Opens path with flags (close-on-exec) and O_NONBLOCK, so that a FIFO or a
// device never makes the open wait, then refuses anything but a regular file
// (the descriptor closed, errno EISDIR for a folder, EINVAL otherwise). On a
// regular file O_NONBLOCK changes nothing. Returns the descriptor, or -1 with errno.
int _posix_open_regular(const char* path, int flags);
