// Choice between the C library's large-file entry points (open64, lseek64,
// stat64 ...) and the plain calls, and the optional run-time binding of the
// large-file names. Until the binding succeeds every wrapper uses the plain
// call, which on this platform already takes 64-bit offsets and sizes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "core/posix/posixstatbuf.h"

// Opens path with open64 when bound, else open. Returns the descriptor, or -1 with errno.
int dynio64_open(const char* path, int flags, int mode);

// Creates path with creat64 when bound, else creat. Returns the descriptor, or -1 with errno.
int dynio64_creat(const char* path, int mode);

// Opens a stream with fopen64 when bound, else fopen. Returns the stream, or NULL with errno.
FILE* dynio64_fopen(const char* path, const char* mode);

// Moves the descriptor's position (lseek64 or lseek). Returns the new position, or -1 with errno.
int64_t dynio64_lseek(int fd, int64_t offset, int whence);

// Sets the length of the file at path (truncate64 or truncate). Returns 0, or -1 with errno.
int dynio64_truncate(const char* path, int64_t length);

// Sets the length of the open file (ftruncate64 or ftruncate). Returns 0, or -1 with errno.
int dynio64_ftruncate(int fd, int64_t length);

// lockf64 or lockf over size bytes from the current position. Returns 0, or -1 with errno.
int dynio64_lockf(int fd, int function, int64_t size);

// One pread64 or pread of up to n bytes at offset into buf. Returns the bytes
// read (0 at end of file), or -1 with errno.
int dynio64_pread(int fd, void* buf, unsigned n, int64_t offset);

// One pwrite64 or pwrite of up to n bytes from buf at offset. Returns the bytes
// written, or -1 with errno.
int dynio64_pwrite(int fd, const void* buf, unsigned n, int64_t offset);

// stat64/lstat64/fstat64 or stat/lstat/fstat, retried while interrupted, copied
// into *st (every time stamp whole, 64-bit: see posixstatbuf.h). Returns 0, or
// -1 with errno; *st is written only on success.
int dynio64_stat(const char* path, a_posix_statbuf* st);
int dynio64_lstat(const char* path, a_posix_statbuf* st);
int dynio64_fstat(int fd, a_posix_statbuf* st);

// Binds the twelve large-file entry points once: from the objects loaded after
// this one, else from "libposix4.so". When any name is missing the plain calls
// stay in use. Never reports a failure.
void dynio64_init();

// Undoes the binding: the plain calls are used again and a loaded library is unloaded.
void dynio64_fini();

// Binds when no binding was attempted yet, then returns 1 when the large-file
// entry points are in use, else 0.
unsigned dynio64_64bit_io_available();

// The same three under the names the rest of the library uses.
void _posix_io_init();
void _posix_io_fini();
unsigned _posix_64bit_io_available();

// The loader calls the binding makes, replaceable by tests (see ScopedOverride in
// core/posix/posixsyscalls.h) so a missing name or library can be simulated.
struct Dynio64LoaderCalls {
    void* (*load_library)(const char* path);
    void* (*get_proc_address)(void* handle, const char* name);
    void (*unload_library)(void* handle);
};
extern Dynio64LoaderCalls dynio64_loader_calls;
