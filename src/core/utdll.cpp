// Library loading over the system's dynamic loader, with the optional load report.
#include "core/utdll.h"

#include <dlfcn.h>

#include "core/kvfilever.h"
#include "core/utstr.h"

namespace {

// The callback that receives a line for every library loaded; NULL: no reports.
void (*g_DLL_print_fn)(const char* line) = nullptr;

// Room for the load report: the path and the version text.
constexpr unsigned kLoadReportSize = 1106;

// Sends the load report of path to the callback, when one is set.
void report_load(const char* path)
{
    void (*print)(const char*) = g_DLL_print_fn;
    if (print == nullptr) return;

    char line[kLoadReportSize];
    ut_snprintf(line, sizeof line, "Loading DLL \"%s\", ", path);
    KVFileVersion version;
    if (version.set_from_file(path)) {
        ut_strcat(line, sizeof line, version.as_string());
    } else {
        ut_strcat(line, sizeof line, "(Version info not available)");
    }
    print(line);
}

// The system loader's handle for one of ours: the two search handles of the
// original platform (-2 every loaded object, -1 the objects after this one)
// have other values here.
void* native_handle(void* handle)
{
    if (handle == UT_DLL_ALL_LOADED_OBJECTS) return RTLD_DEFAULT;
    if (handle == UT_DLL_NEXT_LOADED_OBJECTS) return RTLD_NEXT;
    return handle;
}

void* load(const char* path, int mode)
{
    if (path == nullptr) return nullptr;
    void* handle = dlopen(path, mode);
    if (handle != nullptr) report_load(path);
    return handle;
}

}  // namespace

extern "C" {

void* UTLoadLibrary(const char* path) { return load(path, RTLD_NOW); }

void* UTLoadLibraryGlobal(const char* path, unsigned global)
{
    return load(path, global ? RTLD_NOW | RTLD_GLOBAL : RTLD_NOW);
}

void* UTGetProcAddress(void* handle, const char* name)
{
    if (handle == nullptr || name == nullptr) return nullptr;
    return dlsym(native_handle(handle), name);
}

void UTUnloadLibrary(void* handle)
{
    if (handle != nullptr) dlclose(handle);
}

unsigned UTGetLoadError(char* buf, unsigned size)
{
    const char* error = dlerror();
    if (buf == nullptr || size == 0) return error != nullptr;
    if (error == nullptr) {
        buf[0] = '\0';
        return 0;
    }
    ut_strcpy(buf, size, error);
    return 1;
}

void UTDumpDllNames(void (*fn)(const char* line)) { g_DLL_print_fn = fn; }

}  // extern "C"
