// The working folder and canonical paths over the C library's calls.
#include "core/posixpath.h"

#include "core/posixsyscalls.h"

char* _posix_getcwd(char* buf, size_t size) { return posix_syscalls.getcwd(buf, size); }

char* _posix_realpath(const char* path, char* resolved) { return posix_syscalls.realpath(path, resolved); }
