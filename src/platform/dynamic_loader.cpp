// The dynamic loader over dlopen and friends.
#include "platform/dynamic_loader.h"

#include <dlfcn.h>

namespace {

// The system loader's handle for one of ours: the two search handles of the
// original platform have other values here.
void* native_handle(void* handle) {
    if (handle == LOADER_ALL_LOADED_OBJECTS) return RTLD_DEFAULT;
    if (handle == LOADER_NEXT_LOADED_OBJECTS) return RTLD_NEXT;
    return handle;
}

}  // namespace

void* loader_open(const char* path, unsigned global) {
    return dlopen(path, global ? RTLD_NOW | RTLD_GLOBAL : RTLD_NOW);
}

void* loader_symbol(void* handle, const char* name) { return dlsym(native_handle(handle), name); }

void loader_close(void* handle) { dlclose(handle); }

const char* loader_error() { return dlerror(); }
