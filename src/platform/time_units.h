// The units the clocks, timestamps and date arithmetic count time in. Signed
// 64-bit, so that a product with any 32-bit count (either sign) cannot overflow.
#pragma once

#include <cstdint>

inline constexpr int64_t MICROSECONDS_PER_SECOND = 1000000;
inline constexpr int64_t MICROSECONDS_PER_MINUTE = 60 * MICROSECONDS_PER_SECOND;
