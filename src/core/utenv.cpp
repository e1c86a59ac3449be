// Environment access.
#include "core/utenv.h"

#include <cstdlib>

#include "core/utstr.h"

// Copies at once because the C library may overwrite or move the value when the environment
// changes later.
char* ut_getenv(const char* name, char* buffer, unsigned size) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return nullptr;
    }
    ut_strcpy(buffer, size, value);
    return buffer;
}

char* ut_getenv2(const char* name) { return std::getenv(name); }
