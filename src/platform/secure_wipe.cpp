// Overwriting memory through volatile stores and a compiler barrier.
#include "platform/secure_wipe.h"

void secure_wipe(void* block, std::size_t length, unsigned char value) {
    if (block == nullptr) return;
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(block);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = value;
    // The stores are observable to whatever reads memory next, so they stay.
    __asm__ __volatile__("" : : "r"(block) : "memory");
}
