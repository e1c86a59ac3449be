#include "files/lsuserdir.h"

#include <cstring>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/lssearch.h"
#include "files/qualifyodbc.h"
#include "files/unixhome.h"

namespace {

// The user data folder path in path (PATH_BUFFER_SIZE bytes), made ready when
// create is set. Returns 1, or 0 with path "".
unsigned user_data_dir(UTCollation& collation, char* path, unsigned create) {
    char home[HOME_DIRECTORY_SIZE];
    if (!get_user_home_directory(home, 0) ||
        !LS_BuildCandidate(collation, home, USER_DATA_DIR_NAME, path, PATH_BUFFER_SIZE)) {
        path[0] = '\0';
        return 0;
    }
    if (create && !create_dir_if_not_exists(path, 0)) {
        path[0] = '\0';
        return 0;
    }
    return 1;
}

// The ready user data folder + "/" + name into (out, size). Returns the length,
// or 0 with out "".
unsigned place_in_user_data_dir(const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr || *name == '\0') return 0;
    CaseIgnoringOSCollation collation;
    char dir[PATH_BUFFER_SIZE];
    if (!user_data_dir(collation, dir, 1)) return 0;
    return LS_StoreJoinedPath(collation, dir, name, out, size);
}

}  // namespace

unsigned LS_GetKorvaUserAppDataPath(char* out, unsigned size, unsigned create) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    CaseIgnoringOSCollation collation;
    char dir[PATH_BUFFER_SIZE];
    if (!user_data_dir(collation, dir, create)) return 0;
    return LS_StorePath(dir, out, size) != 0 ? 1 : 0;
}

unsigned LS_PlaceKorvaFile(const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr || *name == '\0') return 0;
    if (std::strcmp(name, ".odbc.ini") == 0) return LS_PlaceOdbcIniFile(name, out, size);

    CaseIgnoringOSCollation collation;
    char dir[PATH_BUFFER_SIZE];
    if (!user_data_dir(collation, dir, 1)) {
        // Without a usable user data folder the file goes to the working folder.
        return LS_StorePath(name, out, size);
    }
    return LS_StoreJoinedPath(collation, dir, name, out, size);
}

unsigned LS_PlaceIniFile(const char* name, unsigned, char* out, unsigned size) {
    return place_in_user_data_dir(name, out, size);
}

unsigned LS_QualifyIniFile(const char* name, unsigned, char* out, unsigned size) {
    const unsigned length = place_in_user_data_dir(name, out, size);
    if (length == 0 || !IsFile(out)) {
        if (out != nullptr && size != 0) out[0] = '\0';
        return 0;
    }
    return length;
}
