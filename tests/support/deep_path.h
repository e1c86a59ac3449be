// Deep folder paths, for tests of paths near the length limits.
#pragma once

#include <cstddef>
#include <string>

// Creates folders below base (at least 2 characters shorter than length) so
// that the returned folder path is exactly length characters long, with no
// trailing '/' and no component longer than 200 characters.
std::string make_deep_folder(const std::string& base, std::size_t length);
