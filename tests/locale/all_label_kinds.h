// The kinds mask of a caller of the label lookups that accepts a label of any kind.
#pragma once

#include <cstdint>

inline constexpr uint32_t ALL_KINDS = 0xFFFFFFFF;
