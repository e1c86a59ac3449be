// pagegen: detects the product's components installed under a root, writes
// root/installed.ini (one section per installed component and the "URLs"
// section with the update query URLs) and generates the update-check pages
// under root/support in five languages.
//
//   pagegen [-sm | -kvmon] root
//
// The last argument not starting with '-' is the root; "-sm" or "-kvmon" (any
// case) also searches the monitor component; other options are ignored. It
// prints nothing. Exit status 255 (-1) without a root, for a root too long for
// the paths below it, or when a section cannot be allocated; 1 when a section
// of installed.ini cannot be read back for a page; else 0.
#include "component_table.h"
#include "core/stricmp.h"
#include "inst_inifile.h"
#include "install_paths.h"
#include "installed_ini.h"
#include "support_pages.h"

int main(int argc, char** argv) {
    const char* root = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            root = argv[i];
        } else if (stricmp(argv[i], "-sm") == 0 || stricmp(argv[i], "-kvmon") == 0) {
            kvmon = 1;
        }
    }
    if (root == nullptr || !set_install_root(root)) return -1;

    c_inst_inifile ini(instinifile);
    unsigned written = write_installed_ini(ini);
    if (written) regenerate_support_pages(ini);
    ComponentTableFini();
    return written ? 0 : -1;
}
