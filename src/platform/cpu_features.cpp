/*
 * Reports whether the running x86 processor has SSSE3, SSE4.2 or AVX2, using the compiler's
 * CPU-detection builtins. On any other architecture each answer is false.
 */
#include "platform/cpu_features.h"

bool cpu_has_ssse3() {
#if defined(__x86_64__) || defined(__i386__)
    // Safe before the library's own start-up code has run (static initialisers).
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
#else
    return false;
#endif
}

bool cpu_has_sse42() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
#else
    return false;
#endif
}

bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
