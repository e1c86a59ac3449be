// Library loading over the system's dynamic loader, with the optional load report.
#include "core/utdll.h"

#include "core/buffer_sizes.h"
#include "core/kvfilever.h"
#include "core/utstr.h"
#include "platform/dynamic_loader.h"

namespace {

// The callback that receives a line for every library loaded; NULL: no reports.
void (*g_DLL_print_fn)(const char* line) = nullptr;

// Sends the load report of path to the callback, when one is set.
void report_load(const char* path) {
    void (*print)(const char*) = g_DLL_print_fn;
    if (print == nullptr) return;

    char line[LOAD_REPORT_SIZE];
    ut_snprintf(line, sizeof line, "Loading DLL \"%s\", ", path);
    KVFileVersion version;
    if (version.set_from_file(path)) {
        ut_strcat(line, sizeof line, version.as_string());
    } else {
        ut_strcat(line, sizeof line, "(Version info not available)");
    }
    print(line);
}

void* load(const char* path, unsigned global) {
    if (path == nullptr) return nullptr;
    void* handle = loader_open(path, global);
    if (handle != nullptr) report_load(path);
    return handle;
}

}  // namespace

extern "C" {

void* UTLoadLibrary(const char* path) { return load(path, 0); }

void* UTLoadLibraryGlobal(const char* path, unsigned global) { return load(path, global); }

void* UTGetProcAddress(void* handle, const char* name) {
    if (handle == nullptr || name == nullptr) return nullptr;
    return loader_symbol(handle, name);
}

void UTUnloadLibrary(void* handle) {
    if (handle != nullptr) loader_close(handle);
}

unsigned UTGetLoadError(char* buf, unsigned size) {
    const char* error = loader_error();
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
