/*
 * Reports block-kernel support: SSSE3 for the narrow kernels, SSSE3 plus AVX2 for the wide ones,
 * and false off x86-64.
 */
#include "platform/simd_block.h"

#include "platform/cpu_features.h"

bool block_coding_available() {
#if defined(__x86_64__)
    return cpu_has_ssse3();
#else
    return false;
#endif
}

bool wide_block_coding_available() {
#if defined(__x86_64__)
    return block_coding_available() && cpu_has_avx2();
#else
    return false;
#endif
}
