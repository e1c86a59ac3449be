// The system's dynamic loader, and the two loader handles of the original
// platform that stand for a search order rather than one library.
#pragma once

#include <cstdint>

// Every object already loaded (-2), and the objects loaded after the caller (-1).
#define LOADER_ALL_LOADED_OBJECTS (reinterpret_cast<void*>(static_cast<intptr_t>(-2)))
#define LOADER_NEXT_LOADED_OBJECTS (reinterpret_cast<void*>(static_cast<intptr_t>(-1)))

// Loads the shared library at path (not NULL), binding every symbol now; with
// global non-zero its symbols also serve libraries loaded later. Returns the
// loader's handle, or NULL when the load fails (loader_error then tells why).
void* loader_open(const char* path, unsigned global);

// The address of name (not NULL) in the library of handle, which is a handle
// from loader_open or one of the two search handles above (never NULL).
// NULL when the name is not found.
void* loader_symbol(void* handle, const char* name);

// Unloads a library opened with loader_open (handle not NULL).
void loader_close(void* handle);

// The text of the loader's last failure, and clears it; NULL when there was none
// since the last call.
const char* loader_error();
