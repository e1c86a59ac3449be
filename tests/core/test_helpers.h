// Small helpers that several of the core tests share.
#pragma once

#include <string>

#include "support/build_bin.h"

// The bytes of a C string, for the interfaces that take unsigned bytes.
inline const unsigned char* as_bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// -1, 0 or 1: the sign of a comparison's answer.
inline int sign(long value) { return (value > 0) - (value < 0); }

// The path of a library in the build's bin folder (build_bin_folder()).
inline std::string built_library(const char* name) { return build_bin_file(name); }
