#include "platform/cpu_features.h"

bool cpu_has_ssse3() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("ssse3") != 0;
#else
    return false;
#endif
}
