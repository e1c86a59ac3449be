// Overwriting memory that is about to be freed, in a way the compiler keeps.
#pragma once

#include <cstddef>

// Sets length bytes at block to value. Unlike memset before free, the stores
// are never removed by the optimiser. A NULL block or a length of 0 does nothing.
void secure_wipe(void* block, std::size_t length, unsigned char value);
