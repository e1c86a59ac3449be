// Instruction-set extensions of the processor this process runs on, for code
// that has a faster form where an extension is present. Header-only, so that
// the ICU build's kernels ask the same way as the library's.
#pragma once

// True when the processor has SSSE3 (byte shuffles); always false off x86.
inline bool cpu_has_ssse3() {
#if defined(__x86_64__) || defined(__i386__)
    // Safe before the library's own start-up code has run (static initialisers).
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
#else
    return false;
#endif
}

// True when the processor has SSE4.2 (the crc32 instruction); always false off x86.
inline bool cpu_has_sse42() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
#else
    return false;
#endif
}

// True when the processor has AVX2 (32-byte integer vectors) and the system
// saves their registers; always false off x86.
inline bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
