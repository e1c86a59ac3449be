// The installation root from KORVA17.
#include "files/instroot.h"

#include <cerrno>
#include <cstring>

#include "core/utenv.h"

unsigned GetInstallationRoot(char* out) {
    out[0] = '\0';
    const char* value = ut_getenv2("KORVA17");
    if (value == nullptr) {
        return 0;
    }
    size_t length = std::strlen(value);
    if (length >= INSTALLATION_ROOT_SIZE) {
        errno = ENAMETOOLONG;
        return 0;
    }
    // Every trailing '/' goes (a home directory loses one at most, unixhome.cpp):
    // the locators add "/folder" to the root, and a root made only of '/' is none.
    while (length > 0 && value[length - 1] == '/') {
        --length;
    }
    std::memcpy(out, value, length);
    out[length] = '\0';
    return static_cast<unsigned>(length);
}
