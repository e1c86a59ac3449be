// What the collation tests compare: sort keys and serialised records as byte
// vectors, and the sign of a comparison's answer.
#pragma once

#include <vector>

using Bytes = std::vector<unsigned char>;

// -1, 0 or 1: the sign of a comparison's answer.
inline int sign(int value) { return (value > 0) - (value < 0); }
