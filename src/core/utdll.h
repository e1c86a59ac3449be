// Dynamic loading: thin wrappers over the system's dynamic loader that can
// report every library loaded, with its version, to a callback; and the
// reference-counting base class DLLLoadingMonitor.
#pragma once

#include <cstdint>

#include "platform/dynamic_loader.h"
#include "platform/lwp_mutex.h"

// Loader handles with a special meaning for UTGetProcAddress. 0 means "no library".
#define UT_DLL_ALL_LOADED_OBJECTS LOADER_ALL_LOADED_OBJECTS
#define UT_DLL_NEXT_LOADED_OBJECTS LOADER_NEXT_LOADED_OBJECTS

extern "C" {

// Loads the shared library at path, binding every symbol now. Returns the
// loader's handle, or 0 when the load fails (UTGetLoadError then has the text).
// While a report callback is set (UTDumpDllNames), a successful load sends it
// one line naming the path and the library's version.
void* UTLoadLibrary(const char* path);

// As UTLoadLibrary; when global is non-zero the library's symbols also become
// available to libraries loaded later. Returns the handle, or 0.
void* UTLoadLibraryGlobal(const char* path, unsigned global);

// Looks up name in the library of handle. UT_DLL_ALL_LOADED_OBJECTS (-2) searches
// every object already loaded, UT_DLL_NEXT_LOADED_OBJECTS (-1) the objects loaded
// after this library. Returns the address, or NULL when not found or the handle is 0.
void* UTGetProcAddress(void* handle, const char* name);

// Unloads the library of handle; a handle of 0 is ignored.
void UTUnloadLibrary(void* handle);

// Copies the loader's last error text into (buf, size), cut to size - 1 bytes and
// NUL-terminated when size is non-zero, and returns 1. Returns 0 with buf ""
// when the loader has no error to report.
unsigned UTGetLoadError(char* buf, unsigned size);

// Sets the callback that receives one line for every successful UTLoadLibrary or
// UTLoadLibraryGlobal ("Loading DLL \"path\", " and the version text). NULL
// switches the reports off. The callback stays set for the life of the process.
void UTDumpDllNames(void (*fn)(const char* line));

}  // extern "C"

// Reference-counting base for an object that loads something on its first use
// and unloads it when the last user is gone. Derived classes fill _do_load,
// _do_unload and _clear. init and fini hold the object's mutex.
class DLLLoadingMonitor {
public:
    // Count 0, state 0, then _clear.
    DLLLoadingMonitor();

    // Calls _clear.
    virtual ~DLLLoadingMonitor();

    DLLLoadingMonitor(const DLLLoadingMonitor&) = delete;
    DLLLoadingMonitor& operator=(const DLLLoadingMonitor&) = delete;

    // Takes a reference. The first one calls _do_load; when that answers 0 the
    // reference is given back and the result is 0. Otherwise returns 1.
    virtual unsigned init();

    // Gives a reference back. The last one calls _do_unload, then _clear, and sets state 0.
    virtual void fini();

protected:
    // Forgets what was loaded. Does nothing in the base.
    virtual void _clear();

    // Loads; returns 1 on success, 0 on failure. Answers 1 in the base.
    virtual unsigned _do_load();

    // Unloads what _do_load loaded. Does nothing in the base.
    virtual void _do_unload();

    // Free for derived classes; the base sets it to 0 at construction and after the last fini.
    uint32_t state;
    uint32_t reference_count;
    lwp_mutex_t mutex;
};
