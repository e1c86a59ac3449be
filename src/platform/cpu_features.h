// Instruction-set extensions of the processor this process runs on, for code
// that has a faster form where an extension is present.
#pragma once

// True when the processor has SSSE3 (byte shuffles); always false off x86.
bool cpu_has_ssse3();

// True when the processor has SSE4.2 (the crc32 instruction); always false off x86.
bool cpu_has_sse42();

// True when the processor has AVX2 (32-byte integer vectors) and the system
// saves their registers; always false off x86.
bool cpu_has_avx2();
