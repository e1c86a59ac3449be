// pagegen: detects the product's components installed under a root, writes
// root/installed.ini (one section per installed component and the "URLs"
// section with the update query URLs) and generates the update-check pages
// under root/support in five languages.
//
//   pagegen [-sm | -kvmon] root
//
// The last argument not starting with '-' is the root; "-sm" or "-kvmon" (any
// case) also searches the monitor component; "-h" or "--help" prints the usage
// line; other options are ignored. A successful run prints nothing. Each
// failure is one line on standard error: "pagegen: cannot <do> '<path>':
// <reason>". Exit status 255 (-1) without a root or for "-h" or "--help" (the
// usage line on standard error), for a root too long for the paths below it,
// or when a section cannot be allocated; 1 when the root, or the folder that
// installed.ini is placed in, is missing or not a folder (nothing is touched),
// when something other than a regular file stands at installed.ini (nothing is
// touched) or at a page (it is left as it is), when installed.ini or a page
// cannot be written (each keeps its old content) or a section of installed.ini
// cannot be read back for a page; else 0.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "component_table.h"
#include "core/posixio.h"
#include "core/stricmp.h"
#include "failure_report.h"
#include "inst_inifile.h"
#include "install_paths.h"
#include "installed_ini.h"
#include "platform/file_size_signal.h"
#include "regular_file_check.h"
#include "support_pages.h"

namespace {

// Writes the usage line to standard error.
void print_usage(const char* program) { std::fprintf(stderr, "Use: %s [-sm | -kvmon] root\n", program); }

// 0 when a folder stands at path (the working folder for ""), else the error
// number that says why not: ENOTDIR when something else stands there.
int folder_error(const char* path) {
    a_posix_statbuf status;
    if (_posix_stat(path[0] != '\0' ? path : ".", &status) != 0) return errno;
    return S_ISDIR(status.mode) ? 0 : ENOTDIR;
}

// True when a folder stands at root; else reports why not and answers false.
bool root_is_a_folder(const char* root) {
    int error = folder_error(root);
    if (error != 0) report_system_failure("use root", root, error);
    return error == 0;
}

// True when the folder of ini_file stands. A relative root's installed.ini
// may be placed in the user's data folder, below which the folder named by
// the root is not created; then every write of installed.ini and every page
// (which reads installed.ini back) would fail on it, so it is reported once,
// by name, and answers false.
bool installed_ini_folder_exists(const char* ini_file) {
    const char* slash = std::strrchr(ini_file, '/');
    std::string folder = slash == nullptr ? "" : std::string(ini_file, slash == ini_file ? 1 : slash - ini_file);
    int error = folder_error(folder.c_str());
    if (error == 0) return true;
    report_failure("write", ini_file, ("folder '" + folder + "': " + std::strerror(error)).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ignore_file_size_signal();
    const char* program = argc > 0 ? argv[0] : "pagegen";
    const char* root = nullptr;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            root = argv[i];
        } else if (stricmp(argv[i], "-sm") == 0 || stricmp(argv[i], "-kvmon") == 0) {
            kvmon = 1;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            help = true;
        }
    }
    if (root == nullptr || help) {
        print_usage(program);
        return -1;
    }
    if (!set_install_root(root)) {
        report_system_failure("use root", root, ENAMETOOLONG);
        return -1;
    }
    if (!root_is_a_folder(root)) return 1;

    c_inst_inifile ini(instinifile);
    if (const char* ini_file = ini.full_filename()) {
        if (!installed_ini_folder_exists(ini_file)) return 1;
        if (const char* reason = refusal_reason(ini_file)) {
            report_failure("write", ini_file, reason);
            return 1;
        }
    }
    InstalledIniResult written = write_installed_ini(ini);
    if (written == InstalledIniResult::OUT_OF_MEMORY) {
        ComponentTableFini();
        return -1;
    }
    unsigned pages_written = regenerate_support_pages(ini);
    ComponentTableFini();
    return written == InstalledIniResult::WRITTEN && pages_written ? 0 : 1;
}
