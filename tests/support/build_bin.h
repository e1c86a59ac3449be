// Where a test program finds the build's bin folder: the programs and the
// shared libraries (the ICU build, the tasks library) that tests load.
#pragma once

#include <string>

// The build's bin folder: KORVA_BUILD_BIN when it is set and not empty (CTest
// sets it), else the folder bin beside the folder that holds this test program
// (build/tests/x finds build/bin), so a test program also runs directly. When
// KORVA_BUILD_BIN names no folder, or it is unset and there is no such bin,
// says which on standard error and ends the test program with exit status 2:
// the tests that need the folder cannot run without it.
std::string build_bin_folder();

// build_bin_folder() + "/" + file_name.
std::string build_bin_file(const std::string& file_name);
