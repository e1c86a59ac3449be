/*
 * Finds the build's bin folder, first from KORVA_BUILD_BIN and otherwise from the bin folder two
 * levels above the running executable. When neither gives a folder, it ends the process with
 * status 2.
 */
#include "support/build_bin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The bin folder beside the folder of the running program; "" when there is none.
std::string bin_beside_this_program() {
    std::error_code error;
    // On Linux, /proc/self/exe links to the running executable. If reading it fails, error is set
    // and the result is "".
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return "";
    // For build/tests/x the parent of the parent is build, so this names build/bin.
    const fs::path bin = program.parent_path().parent_path() / "bin";
    return fs::is_directory(bin, error) ? bin.string() : "";
}

}  // namespace

std::string build_bin_folder() {
    const char* named = std::getenv("KORVA_BUILD_BIN");
    if (named != nullptr && *named != '\0') {
        std::error_code error;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing.
        if (fs::is_directory(named, error)) return named;
        std::fprintf(stderr, "KORVA_BUILD_BIN names %s, which is not a folder: set it to the build's bin folder\n",
                     named);
        std::exit(2);
    }
    const std::string beside = bin_beside_this_program();
    if (beside.empty()) {
        std::fprintf(stderr,
                     "KORVA_BUILD_BIN is not set and there is no bin folder beside this program's folder: "
                     "set it to the build's bin folder (ctest sets it)\n");
        std::exit(2);
    }
    return beside;
}

std::string build_bin_file(const std::string& file_name) { return build_bin_folder() + "/" + file_name; }
