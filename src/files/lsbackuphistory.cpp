#include "files/lslogdir.h"

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/utstr.h"
#include "files/lssearch.h"
#include "files/lsuserdir.h"

namespace {

// The first usable folder for the backup history file into dir
// (PATH_BUFFER_SIZE bytes): KVLOGDIR, the user data folder, the working folder.
// Returns 1, or 0 when none is usable.
unsigned choose_backup_history_dir(UTCollation& collation, char* dir) {
    if (LS_GetWritableDirFromEnv(collation, "KVLOGDIR", dir, PATH_BUFFER_SIZE) ||
        LS_GetKorvaUserAppDataPath(dir, PATH_BUFFER_SIZE, 1)) {
        return 1;
    }
    return IsWritableDir(collation, ".") && ut_strcpy(dir, PATH_BUFFER_SIZE, ".") ? 1 : 0;
}

}  // namespace

unsigned LS_PlaceBackupHistoryFile(const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    UTCollation collation(nullptr);
    collation.set_os_collation(CASE_IGNORE);
    char dir[PATH_BUFFER_SIZE];
    if (name == nullptr || *name == '\0' || !choose_backup_history_dir(collation, dir)) return 0;
    return LS_StoreJoinedPath(collation, dir, name, out, size);
}
