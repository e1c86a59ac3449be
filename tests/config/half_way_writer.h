// A writer that stops half way through its first write to the INI file, for
// tests of what readers and other writers meet meanwhile. The seam's
// stand-ins are plain functions, so what they share with a test is here.
#pragma once

#include <sys/types.h>

#include "support/talk.h"

// The channel to the test (the writer's end in the writer's process) and the
// INI file's inode, both set by the test before the writer starts.
extern Talk* talk;
extern ino_t ini_inode;

// True when fd is open on the INI file.
bool is_ini_file(int fd);

// A stand-in for write: the process's first write to the INI file writes half
// its bytes, reports 'W' over talk and goes on with the rest (which
// _posix_write asks for next) once told; every other write is write's.
ssize_t write_stopping_half_way(int fd, const void* bytes, size_t count);
