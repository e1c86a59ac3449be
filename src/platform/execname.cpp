/*
 * Returns the executable's path from the test override, else the kernel's auxiliary vector, else
 * /proc/self/exe, stopping at the first that answers.
 */
#include "platform/execname.h"

#include <climits>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

const char* g_execname_override = nullptr;

}  // namespace

const char* getexecname() {
    if (g_execname_override != nullptr) return g_execname_override;
    if (const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN)); name != nullptr) return name;

    // The buffer is static so the returned pointer outlives the call. readlink writes no
    // terminator, so one byte is held back for it.
    static char resolved[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (length <= 0) return nullptr;
    resolved[length] = '\0';
    return resolved;
}

void set_execname_for_testing(const char* path) { g_execname_override = path; }
