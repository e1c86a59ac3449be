#include "install_paths.h"

#include <cstring>

#include "core/utstr.h"

char kvroot[PATH_BUFFER_SIZE];
unsigned kvmon;
char instinifile[PATH_BUFFER_SIZE];

unsigned set_install_root(const char* root) {
    kvroot[0] = '\0';
    instinifile[0] = '\0';
    size_t length = std::strlen(root);
    bool needs_slash = length > 0 && root[length - 1] != '/';
    size_t root_length = length + (needs_slash ? 1 : 0);
    if (root_length + std::strlen(LONGEST_PATH_BELOW_ROOT) > PATH_MAX_LENGTH) return 0;
    ut_strcpy(kvroot, sizeof kvroot, root);
    if (needs_slash) ut_strcat(kvroot, sizeof kvroot, "/");
    ut_strcpy(instinifile, sizeof instinifile, kvroot);
    ut_strcat(instinifile, sizeof instinifile, "installed.ini");
    return 1;
}
