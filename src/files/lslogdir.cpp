// Where the log files go: the backup history file and the diagnostics folder.
#include "files/lslogdir.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/lssearch.h"
#include "files/lsuserdir.h"
#include "files/tempfile.h"

namespace {

constexpr const char DIAGNOSTICS_SUBDIRECTORY[] = "diagnostics";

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

// The diagnostics folder inside the user data folder, both made ready. Returns
// 1 with the folder in dir (PATH_BUFFER_SIZE bytes), or 0.
unsigned user_diagnostics_dir(UTCollation& collation, char* dir) {
    char user_dir[PATH_BUFFER_SIZE];
    return LS_GetKorvaUserAppDataPath(user_dir, sizeof user_dir, 1) &&
                   LS_BuildCandidate(collation, user_dir, DIAGNOSTICS_SUBDIRECTORY, dir, PATH_BUFFER_SIZE) &&
                   create_dir_if_not_exists(dir, 0)
               ? 1
               : 0;
}

// Chooses the diagnostics folder into dir (PATH_BUFFER_SIZE bytes) by the
// rules of LS_GetDiagnosticDir. Returns 1 when the choice is a writable folder.
unsigned choose_diagnostic_dir(UTCollation& collation, char* dir) {
    if (LS_GetWritableDirFromEnv(collation, "KVDIAGDIR", dir, PATH_BUFFER_SIZE)) {
        RemoveTrailingSlash(collation, dir);
        return 1;
    }
    if (user_diagnostics_dir(collation, dir)) return 1;
    if (_posix_access(".", W_OK) == 0) {
        ut_strcpy(dir, PATH_BUFFER_SIZE, ".");
    } else if (UTGetTempDir(dir, PATH_BUFFER_SIZE) == 0) {
        ut_strcpy(dir, PATH_BUFFER_SIZE, "/tmp");
    }
    return IsDirectory(dir) && _posix_access(dir, W_OK) == 0 ? 1 : 0;
}

}  // namespace

unsigned LS_PlaceBackupHistoryFile(const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    CaseIgnoringOSCollation collation;
    char dir[PATH_BUFFER_SIZE];
    if (name == nullptr || *name == '\0' || !choose_backup_history_dir(collation, dir)) return 0;
    return LS_StoreJoinedPath(collation, dir, name, out, size);
}

unsigned LS_GetDiagnosticDir(char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    CaseIgnoringOSCollation collation;
    char dir[PATH_BUFFER_SIZE];
    if (!choose_diagnostic_dir(collation, dir)) return 0;
    const size_t length = std::strlen(dir);
    if (length >= size) {
        errno = ENAMETOOLONG;
        return 0;
    }
    std::memcpy(out, dir, length + 1);
    return static_cast<unsigned>(length);
}

unsigned LS_PlaceDiagnosticFile(const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    if (name == nullptr || *name == '\0') {
        out[0] = '\0';
        return 0;
    }
    CaseIgnoringOSCollation collation;
    char dir[PATH_BUFFER_SIZE];
    if (!choose_diagnostic_dir(collation, dir)) return 0;
    return LS_StoreJoinedPath(collation, dir, name, out, size);
}
