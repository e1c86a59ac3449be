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
// <reason>", control bytes in names escaped (core/escaped_text.h); a cause
// that stops many writes (permission denied, a read-only file system, the
// file-size limit, a full disk) is said once.
//
// Runs on one root take turns: each holds a lock of the root's folder for the
// whole run, and no lock is waited for longer than lock_wait.h says. Below the
// root, pagegen acts only where the root's owner could: a symbolic link is
// followed only when it has one name and belongs to root, to the user running
// pagegen or to the owner of its target (see link_rule_walk.h), and so on
// the root's own path (install_paths.h); installed.ini and the pages are
// never written through a link, and installed.ini with a second name (a hard
// link) is not touched. The modes of what it writes and makes are those of
// file_modes.h.
//
// Exit status 255 (-1) without a root or for "-h" or "--help" (the
// usage line on standard error), for a root too long for the paths below it,
// or when a section cannot be allocated; 1 when the root, or the folder that
// installed.ini is placed in, is missing or not a folder, when the root's path
// leads through a link not followed, or when the root's lock or
// installed.ini's stays held elsewhere (nothing is touched), when something
// other than a regular file with one name stands at installed.ini (nothing
// is touched) or something other than a regular file at a page (it is left
// as it is), when installed.ini or a page cannot be
// written (each keeps its old content; pages are then made from installed.ini
// as it stands, when it can be read) or a section of installed.ini cannot be
// read back for a page; else 0.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "component_table.h"
#include "core/escaped_text.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "failure_report.h"
#include "inst_inifile.h"
#include "install_paths.h"
#include "installed_ini.h"
#include "link_rule_walk.h"
#include "platform/file_size_signal.h"
#include "regular_file_check.h"
#include "support_pages.h"

namespace {

// Writes the usage line to standard error.
void print_usage(const char* program) {
    std::fprintf(stderr, "Use: %s [-sm | -kvmon] root\n", escaped_text(program).c_str());
}

// 0 when a folder stands at path (the working folder for ""), else the error
// number that says why not: ENOTDIR when something else stands there.
int folder_error(const char* path) {
    a_posix_statbuf status;
    if (_posix_stat(path[0] != '\0' ? path : ".", &status) != 0) return errno;
    return S_ISDIR(status.mode) ? 0 : ENOTDIR;
}

// Opens the root and waits for its lock (see open_install_root); else reports
// why not and answers false.
bool root_is_open(const char* root) {
    if (open_install_root()) return true;
    int error = errno;
    report_failure("use root", root, failure_reason(error), error);
    return false;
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
    report_failure("write", ini_file, ("folder '" + folder + "': " + failure_reason(error)).c_str());
    return false;
}

// True when ini opens for reading (with its read lock, released at once).
bool installed_ini_is_readable(c_inst_inifile& ini) {
    if (!ini.open()) return false;
    ini.close();
    return true;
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
    if (!root_is_open(root)) return 1;

    // Where the locators keep root/installed.ini's own name, it is reached
    // from the root's descriptor, as every name below the root.
    std::optional<c_inst_inifile> placed(std::in_place, instinifile);
    if (placed->full_filename() != nullptr && std::strcmp(placed->full_filename(), instinifile) == 0)
        placed.emplace(root_descriptor, "installed.ini", instinifile);
    c_inst_inifile& ini = *placed;
    if (const char* ini_file = ini.full_filename()) {
        if (!installed_ini_folder_exists(ini_file)) return 1;
        if (int error = refusal_error(ini_file)) {
            report_system_failure("write", ini_file, error);
            return 1;
        }
    }
    InstalledIniResult written = write_installed_ini(ini);
    if (written == InstalledIniResult::OUT_OF_MEMORY) {
        ComponentTableFini();
        return -1;
    }
    // Without installed.ini to read, every page would fail for the cause
    // reported already; while another program holds its lock, none is tried.
    bool pages_can_be_made = written == InstalledIniResult::WRITTEN ||
                             (written == InstalledIniResult::NOT_WRITTEN && installed_ini_is_readable(ini));
    unsigned pages_written = pages_can_be_made ? regenerate_support_pages(ini) : 0;
    ComponentTableFini();
    return written == InstalledIniResult::WRITTEN && pages_written ? 0 : 1;
}
